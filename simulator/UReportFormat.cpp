// UReportFormat: the number formats of the report and of the result tables.
#include "UReportFormat.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

std::string PadLeft(const std::string& text, int width)
{
    const auto length = static_cast<int>(text.size());
    if (length > width)
        return text;
    std::string out(static_cast<size_t>(width - length + 1), ' ');
    out += text;
    return out;
}

namespace {

// printf's fixed form: it rounds the exact binary value, ties to even, and uses LC_NUMERIC's separator.
std::string Fixed(double x, int decimals)
{
    char buffer[400];   // the widest double in fixed form with a few decimals fits easily
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, x);
    return buffer;
}

} // namespace

std::string FormatF(double x)
{
    std::string text = Fixed(x, 3);
    const size_t digit = (!text.empty() && text[0] == '-') ? 1 : 0;
    // "0.500" becomes ".500": no digit before the separator when the integer part is 0
    if (text.size() > digit + 1 && text[digit] == '0'
        && !std::isdigit(static_cast<unsigned char>(text[digit + 1])))
        text.erase(digit, 1);
    return text;
}

std::string FormatGridReal(double x, int decimals)
{
    double rounded = std::strtod(Fixed(x, decimals).c_str(), nullptr);
    if (rounded == 0)
        rounded = 0;   // a value that rounds to zero from below is shown as 0, not -0
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15g", rounded);
    return buffer;
}

std::string Field(std::int64_t n, int width)
{
    return PadLeft(std::to_string(n), width);
}

std::string FieldF(double x, int width)
{
    return PadLeft(FormatF(x), width);
}
