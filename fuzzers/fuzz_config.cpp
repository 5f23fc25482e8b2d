// fuzz_config: any bytes as "config.dat"; a record is taken only whole, and writes back as it read.
#include "MainWorkspace.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz_config: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    TWindowFont font;
    if (!ParseWindowFont(bytes, font))
        return 0;
    if (font.Name.empty() || font.Name.size() + 6 > bytes.size())
        Fail("a font name that the file does not hold");
    std::string saved = FormatWindowFont(font);
    TWindowFont again;
    if (!ParseWindowFont(saved, again) || again.Name != font.Name || again.Bold != font.Bold
        || again.Italic != font.Italic)
        Fail("a saved window font reads back as another");
    return 0;
}
