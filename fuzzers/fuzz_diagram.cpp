// fuzz_diagram: any bytes as a ".bd" file; the diagram is read, arranged, translated, and saved and read
// back as the same symbols.
#include "UFormDijagramModel.h"
#include "UGrafickiSimboliLines.h"
#include "uFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Opening a diagram: one symbol per line that names a kind; other lines give none.
std::vector<TSimbolRecord> ReadDiagram(std::string_view bytes)
{
    std::vector<TSimbolRecord> symbols;
    for (std::string& line : SplitLines(bytes))
        if (std::optional<TSimbolRecord> symbol = RecordFromLine(std::move(line)))
            symbols.push_back(std::move(*symbol));
    return symbols;
}

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz_diagram: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<TSimbolRecord> symbols = ReadDiagram({reinterpret_cast<const char*>(data), size});
    const int windowWidth = 767;
    if (ArrangeSymbols(symbols, windowWidth).size() != symbols.size())
        Fail("not every symbol was placed");
    std::vector<std::string> gpss = TranslateToGpss(symbols);
    if (gpss.size() < 2 || gpss.front() != "SIMULATE" || gpss.back() != "END")
        Fail("the translation does not run from SIMULATE to END");
    if (ReadDiagram(DiagramText(symbols)) != symbols)
        Fail("a saved diagram reads back as other symbols");
    return 0;
}
