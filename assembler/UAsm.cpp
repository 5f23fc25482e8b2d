// The assembler's entry: one assembly from source text to the listing and the assembled model.
#include "UAsm.h"

#include "UAsmParser.h"
#include "UAsmScanner.h"
#include "UAsmSymbols.h"
#include "uFileWrite.h"


namespace {
// Runs assemblies one after another into a single shared model: AssembleModel adds the file names,
// AssembleFile reads the source, and AssembleSource drives scanner and parser, numbers the symbols
// and closes the listing. Each run first replaces the shared model, so a reference from
// AssembledModel() shows the newest run. A caller that must keep a model takes it out before the
// next run.
TAssembledModel gModel;

constexpr std::string_view kBanner = "GPSS/DRALO - Assembler  Ver. 4.0, 2003";
constexpr int kMessageLength = 64;

void WriteHeader(TMSLst& listing)
{
    listing.WriteLn(kBanner);
    listing.WriteLn(std::string(37, '-'));
}

/// The text of a plain file within the reader's bound; none when it cannot be read as one.
std::optional<std::string> ReadSource(const std::string& path)
{
    try {
        return ReadWholeFile(path);
    } catch (const EInOutError&) {
        return std::nullopt;
    }
}
}  // namespace

const TAssembledModel& AssembledModel() { return gModel; }

TAssembledModel TakeAssembledModel()
{
    TAssembledModel model = std::move(gModel);
    // A moved-from model is valid but its contents are unspecified, so a fresh one is assigned to
    // make AssembledModel() empty.
    gModel = TAssembledModel();
    return model;
}

std::string MessageLine(std::string_view fileText, int n)
{
    std::vector<std::string> lines = SplitLines(fileText);
    if (n < 1 || n > static_cast<int>(lines.size()))
        return {};
    return lines[static_cast<size_t>(n - 1)].substr(0, kMessageLength);
}

bool AssembleSource(std::string_view source, const TMessageSource& messages, std::unique_ptr<TMSLst>& listing)
{
    // Created outside the try, so the caller still gets the listing written so far when the catch
    // returns true.
    listing = std::make_unique<TMSLst>();
    gModel = TAssembledModel();
    try {
        WriteHeader(*listing);
        TScanner scanner(source, *listing);
        TParser parser(scanner, gModel);
        // One pass is one statement, not always one line: FUNCTION reads its point lines itself.
        while (!scanner.Stop) {
            scanner.ReadSourceLine();
            parser.AssembleStatement();
        }
        // Numbering runs only after an error-free parse. Its true result means failure, and Result
        // must be set too because that is what the error path returns.
        if (!scanner.ErrorReported && NumberSymbols(gModel, *listing)) {
            scanner.ErrorReported = true;
            scanner.Result = true;
        }
        listing->WriteLn(std::string(36, '-'));
        if (!scanner.ErrorReported) {
            listing->WriteLn("No errors detected");
            return false;
        }
        listing->WriteLn("Error detected");
        if (scanner.ErrorNumber > 0) {
            // An empty std::function would throw when called, so it is tested first; without a
            // message only the text is missing from the listing.
            std::optional<std::string> message = messages ? messages(scanner.ErrorNumber) : std::nullopt;
            if (message)
                listing->WriteLn(*message);
        }
        return scanner.Result;
    } catch (const std::exception&) {
        // whatever stopped the assembly, the model must not be simulated
        return true;
    }
}

bool AssembleFile(const std::string& sourcePath, const std::string& messagePath, std::unique_ptr<TMSLst>& listing)
{
    std::optional<std::string> source = ReadSource(sourcePath);
    if (!source) {
        // A model that was never read must not look clean to a caller that goes on to simulate it.
        listing = std::make_unique<TMSLst>();
        gModel = TAssembledModel();
        WriteHeader(*listing);
        listing->WriteLn("*** Source file " + sourcePath + " can not be opened");
        listing->WriteLn(std::string(36, '-'));
        listing->WriteLn("Error detected");
        return true;
    }
    return AssembleSource(*source, MessageFileSource(messagePath), listing);
}

TMessageSource MessageFileSource(const std::string& messagePath)
{
    // The path is captured by value because the callable outlives this function's reference
    // parameter.
    return [messagePath](int n) -> std::optional<std::string> {
        std::optional<std::string> text = ReadSource(messagePath);
        if (!text)
            return std::nullopt;
        return MessageLine(*text, n);
    };
}

bool AssembleModel(const std::string& baseName, std::unique_ptr<TMSLst>& listing)
{
    return AssembleFile(baseName + ".gps", "GPSSASM.ERR", listing);
}
