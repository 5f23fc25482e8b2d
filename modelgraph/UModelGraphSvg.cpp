// The drawing as SVG: one group per block and per exit, so that a reader (or a test) finds them by class.
#include "UModelGraph.h"

#include <algorithm>
#include <cstdio>

namespace {

// Coordinates and sizes go out with one decimal, so 12.34 becomes "12.3"; snprintf cuts anything
// longer than the buffer instead of writing past it.
std::string N(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", v);
    return text;
}

/// Text for an SVG text node or attribute; the model's bytes above 127 are taken as Latin-1 letters
/// would be, so that the file stays valid UTF-8 whatever the model's encoding.
std::string Escaped(const std::string& text)
{
    std::string out;
    // Bytes are read as unsigned, because a negative char would satisfy the test for control
    // characters below and turn letters above 127 into spaces.
    for (unsigned char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default:
            // XML 1.0 forbids most control characters, so each one, tab and line break included,
            // becomes a space; this also keeps a text on one output line.
            if (c < 0x20)
                out += ' ';
            else if (c < 0x80)
                out += static_cast<char>(c);
            else {
                // Two-byte UTF-8: the top two bits go in the lead byte and the low six in the
                // next, so 0xE8 becomes 0xC3 0xA8.
                out += static_cast<char>(0xC0 | (c >> 6));
                out += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
    }
    return out;
}

std::string PathData(const std::vector<TPathStep>& path)
{
    std::string d;
    for (const TPathStep& s : path) {
        if (!d.empty())
            d += ' ';
        d += s.Op;
        // The operator decides how many entries of P are read: three for a curve, none for a
        // close, one otherwise, as in "M1.0,2.0 C3.0,4.0 5.0,6.0 7.0,8.0 Z".
        int points = s.Op == 'C' ? 3 : s.Op == 'Z' ? 0 : 1;
        for (int i = 0; i < points; ++i)
            d += (i ? " " : "") + N(s.P[i].X) + "," + N(s.P[i].Y);
    }
    return d;
}

void WriteShape(std::string& out, const TDrawShape& s)
{
    // A shape with text is written as text alone; its Path, Stroke and Dashed are then ignored.
    if (!s.Text.empty()) {
        out += "  <text x=\"" + N(s.At.X) + "\" y=\"" + N(s.At.Y) + "\"";
        if (s.Anchor != -1)
            out += s.Anchor == 0 ? " text-anchor=\"middle\"" : " text-anchor=\"end\"";
        if (s.Bold)
            out += " font-weight=\"bold\"";
        // Size 10 is left out because the svg element written by DrawingSvg already sets it for
        // the whole page.
        if (s.Size != 10)
            out += " font-size=\"" + N(s.Size) + "\"";
        out += " fill=\"" + s.Fill + "\">" + Escaped(s.Text) + "</text>\n";
        return;
    }
    out += "  <path d=\"" + PathData(s.Path) + "\" fill=\"" + s.Fill + "\" stroke=\"" + s.Stroke +
           "\" stroke-width=\"" + N(s.StrokeWidth) + "\"";
    if (s.Dashed)
        out += " stroke-dasharray=\"5,3\"";
    out += "/>\n";
}

}  // namespace

std::string DrawingSvg(const TDrawing& drawing)
{
    // The minimum page size leaves room for the message at 10,24 when the drawing itself is empty.
    const double w = std::max(drawing.Width, 200.0), h = std::max(drawing.Height, 40.0);
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + N(w) + "pt\" height=\"" + N(h) +
           "pt\" viewBox=\"0 0 " + N(w) + " " + N(h) + "\" font-family=\"DejaVu Sans Mono, monospace\" font-size=\"10\">\n";
    out += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    // An error takes precedence over the empty-model message; groups, if there are any, are still
    // written after it.
    if (!drawing.Error.empty())
        out += "<text x=\"10\" y=\"24\">" + Escaped(drawing.Error) + "</text>\n";
    else if (drawing.Groups.empty())
        out += "<text x=\"10\" y=\"24\">Model nema blokova</text>\n";
    for (const TDrawGroup& g : drawing.Groups) {
        out += "<g class=\"" + g.Class + "\"";
        if (g.Class == "block")
            out += " id=\"b" + std::to_string(g.Block) + "\" data-line=\"" + std::to_string(g.Line) + "\"";
        else if (g.Class == "edge")
            out += " data-from=\"" + std::to_string(g.Block) + "\" data-to=\"" + std::to_string(g.To) + "\"";
        if (!g.Kind.empty())
            out += " data-kind=\"" + Escaped(g.Kind) + "\"";
        out += ">\n";
        for (const TDrawShape& s : g.Shapes)
            WriteShape(out, s);
        out += "</g>\n";
    }
    out += "</svg>\n";
    return out;
}
