// fuzz_asm: any bytes as a model source; the assembly ends with its trailer and repeats itself exactly.
#include "UAsm.h"
#include "uFile.h"
#include "uFileWrite.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// The message file of the program directory, read once; the fuzzer runs there.
const std::string& MessageText()
{
    static const std::string text = ReadWholeFile("GPSSASM.ERR");
    return text;
}

[[noreturn]] void Fail(const char* what, const TMSLst& listing)
{
    std::fprintf(stderr, "fuzz_asm: %s; the listing ends:\n", what);
    int from = listing.Count() > 6 ? listing.Count() - 6 : 0;
    for (int i = from; i < listing.Count(); ++i)
        std::fprintf(stderr, "  [%d] \"%s\"\n", i, listing[i].c_str());
    std::abort();
}

// 36 hyphens, then "No errors detected" for a clean model, or "Error detected" and at most one message
// line; every listing line is ended, so the list's open last line is empty.
void CheckTrailer(const TMSLst& listing, bool errors)
{
    const std::vector<std::string>& lines = listing.Lines();
    const std::string rule(36, '-');
    std::size_t n = lines.size();
    if (n < 4 || !lines[n - 1].empty())
        Fail("the listing does not end with an ended line", listing);
    if (lines[n - 2] == "No errors detected") {
        if (lines[n - 3] != rule)
            Fail("\"No errors detected\" without the rule before it", listing);
        if (errors)
            Fail("a clean trailer but the assembly reported errors", listing);
        return;
    }
    bool bare = lines[n - 2] == "Error detected" && lines[n - 3] == rule;
    bool withMessage = n >= 5 && lines[n - 3] == "Error detected" && lines[n - 4] == rule;
    if (!bare && !withMessage)
        Fail("no trailer", listing);
    if (!errors)
        Fail("an error trailer but the assembly reported none", listing);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view source(reinterpret_cast<const char*>(data), size);
    TMessageSource messages = [](int n) -> std::optional<std::string> { return MessageLine(MessageText(), n); };

    std::unique_ptr<TMSLst> first;
    bool errors = AssembleSource(source, messages, first);
    if (!first)
        std::abort();
    CheckTrailer(*first, errors);

    // Nothing of the previous assembly may show in the next one.
    std::unique_ptr<TMSLst> again;
    if (AssembleSource(source, messages, again) != errors || again->Lines() != first->Lines())
        Fail("assembling the same source twice gave different listings", *again);
    return 0;
}
