// MainWorkspace: New, Load, Save, Simulate and the window font over the model's files.
#include "MainWorkspace.h"

#include "uFileWrite.h"

#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr const char* kCaption = "Zorvik";

/// Font names are short; anything longer is not a font-settings file.
constexpr std::int32_t kMaxFontName = 1024;

// Ends every line with CR LF, the last one included: {"A", "B"} becomes "A\r\nB\r\n", and an empty
// list gives an empty text.
std::string TextOf(const TLines& lines)
{
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

TLines ReadLines(const std::string& path) { return SplitLines(ReadWholeFile(path)); }

bool FileExists(const std::string& path)
{
    std::error_code ec;
    // The error_code form does not throw on a file system error; a path that cannot be examined
    // counts as absent.
    return fs::exists(path, ec);
}

TLines LinesOf(const std::unique_ptr<TMSLst>& list) { return list ? list->Lines() : TLines{}; }

}   // namespace

TModelWorkspace::TModelWorkspace(TWorkspaceView& view, TModelMenuState& menu, TModelEngine& engine)
    : view_(view), menu_(menu), engine_(engine)
{
}

void TModelWorkspace::StartUp(const std::string& programDir)
{
    TProgramPlaces places;
    places.ProgramDir = places.DataDir = places.StateDir = places.ConfigDir = programDir;
    StartUp(places);
}

void TModelWorkspace::StartUp(const TProgramPlaces& places)
{
    view_.ShowPage(TWorkspacePage::IzvorniKod);
    SetEncoding(TTextEncoding::Utf8);
    programDir_ = places.StateDir;
    tempSource_ = places.TempBase + ".gps";
    // In a folder of its own the engine reads the message files by plain name, the folder being current.
    engine_.UseFiles(places.TempBase, places.OwnFolder ? std::string() : places.DataDir);
    view_.ClearChart();
    SetReport({});
    resultsStale_ = false;
    LoadWindowFont();
}

std::string TModelWorkspace::ConfigPath() const
{
    std::string path = programDir_;
    if (path.empty() || path.back() != '/')
        path += '/';
    return path + "config.dat";
}

// Reads a record of a four-byte length, low byte first, then the name, then one byte each for bold
// and italic. "Arial" takes 4 + 5 + 2 = 11 bytes. On false, font is left untouched; bytes after
// the record are ignored.
bool ParseWindowFont(const std::string& bytes, TWindowFont& font)
{
    if (bytes.size() < 4)
        return false;
    std::int32_t n = 0;
    // Goes from the highest byte down, so 05 00 00 00 gives 5. Shifting as unsigned avoids
    // overflow of a signed value; a set top bit ends up as a negative n, refused below.
    for (int i = 3; i >= 0; --i)
        n = static_cast<std::int32_t>(static_cast<std::uint32_t>(n) << 8 | static_cast<unsigned char>(bytes[i]));
    // A name that is empty, negative or longer than the file leaves the designed font alone.
    if (n <= 0 || n > kMaxFontName || bytes.size() < 6 + static_cast<size_t>(n))
        return false;
    font.Name = bytes.substr(4, static_cast<size_t>(n));
    font.Bold = bytes[4 + n] != 0;
    font.Italic = bytes[5 + n] != 0;
    return true;
}

// Inverse of ParseWindowFont for names of 1 to 1024 bytes; the two must change together.
std::string FormatWindowFont(const TWindowFont& font)
{
    auto n = static_cast<std::uint32_t>(font.Name.size());
    std::string bytes;
    for (int i = 0; i < 4; ++i)
        bytes += static_cast<char>(n >> (8 * i) & 0xff);
    bytes += font.Name;
    bytes += static_cast<char>(font.Bold ? 1 : 0);
    bytes += static_cast<char>(font.Italic ? 1 : 0);
    return bytes;
}

void TModelWorkspace::LoadWindowFont()
{
    std::string path = ConfigPath();
    if (!FileExists(path))
        return;
    // Only a file of sensible size is read whole; anything else cannot be a font record.
    std::error_code ec;
    auto size = fs::file_size(path, ec);
    if (ec || size > 6 + static_cast<std::uintmax_t>(kMaxFontName))
        return;
    TWindowFont stored;
    if (!ParseWindowFont(ReadWholeFile(path), stored))
        return;
    // Styles are only added, never removed.
    TWindowFont font = view_.WindowFont();
    if (stored.Bold)
        font.Bold = true;
    if (stored.Italic)
        font.Italic = true;
    font.Name = stored.Name;
    view_.SetWindowFont(font);
}

void TModelWorkspace::SaveWindowFont() { WriteFileReplacing(ConfigPath(), FormatWindowFont(view_.WindowFont())); }

void TModelWorkspace::SetListing(TLines lines)
{
    listingText_ = std::move(lines);
    view_.ShowListing(ListingAsShown(listingText_, listingEncoding_));
}

void TModelWorkspace::SetEncoding(TTextEncoding encoding)
{
    encoding_ = listingEncoding_ = encoding;
    view_.SetTextEncoding(encoding);
}

void TModelWorkspace::SetReport(TLines lines)
{
    reportText_ = std::move(lines);
    view_.ShowReport(reportText_);
}

void TModelWorkspace::DiscardResultPages()
{
    engine_.DestroyResultPages();
    // The null list makes the view drop its entries for the pages just destroyed.
    view_.RefillTableList(nullptr);
}

void TModelWorkspace::NewModel()
{
    sourceText_.clear();
    runError_.reset();
    SetEncoding(TTextEncoding::Utf8);
    view_.ShowSource(sourceText_);
    SetReport({});
    SetListing({});
    DiscardResultPages();
    view_.ShowPage(TWorkspacePage::IzvorniKod);
    view_.SetCaption(CaptionFor(""));
    resultsStale_ = false;
}

void TModelWorkspace::LoadModel(const std::string& name)
{
    if (!FileExists(name + ".gps")) {
        view_.ShowMessage("Izabrana datoteka ne postoji!");
        return;
    }
    // Everything is read before anything is shown, so a file that cannot be read changes nothing.
    TLines source = ReadLines(name + ".gps");
    TLines listing = FileExists(name + ".lst") ? ReadLines(name + ".lst") : TLines{};
    TLines report = FileExists(name + ".rez") ? ReadLines(name + ".rez") : TLines{};

    sourceText_ = std::move(source);
    runError_.reset();
    SetEncoding(EncodingOf(sourceText_));
    view_.ShowSource(sourceText_);
    SetListing(std::move(listing));
    SetReport(std::move(report));
    DiscardResultPages();
    view_.ShowPage(TWorkspacePage::IzvorniKod);
    view_.SetCaption(CaptionFor(name));
    resultsStale_ = false;
    menu_.SetModified(false);
}

void TModelWorkspace::SaveModel(const std::string& name)
{
    // A letter that the model's code page has no place for is never dropped: the model goes over
    // to UTF-8, or is not saved at all.
    if (!view_.SourceFits(encoding_)) {
        if (!view_.AskYesNo("Model sadrzi znakove kojih nema u kodnoj strani Windows-1250. "
                            "Da li zelite da ga snimite u kodu UTF-8?"))
            throw EInOutError("Model nije snimljen.");
        encoding_ = TTextEncoding::Utf8;
    }
    view_.SetTextEncoding(encoding_);
    sourceText_ = view_.EditedSource();
    // the model is the file the user named; its listing and report are derived from that name
    WriteFileReplacing(name + ".gps", TextOf(sourceText_), TLinkRule::Chosen);
    DeleteFileIfExists(name + ".lst");
    DeleteFileIfExists(name + ".rez");
    if (!resultsStale_) {
        WriteFileReplacing(name + ".lst", TextOf(listingText_));
        WriteFileReplacing(name + ".rez", TextOf(reportText_));
    }
    DiscardResultPages();
    view_.SetCaption(CaptionFor(name));
    resultsStale_ = false;
}

std::string TModelWorkspace::CaptionFor(const std::string& name)
{
    if (name.empty())
        return kCaption;
    // Without a slash, find_last_of gives npos, and adding 1 wraps it to 0, so the whole name is
    // kept. "/models/bank" gives "Zorvik : bank".
    return std::string(kCaption) + " : " + name.substr(name.find_last_of('/') + 1);
}

void TModelWorkspace::Simulate()
{
    if (running_)
        return;   // the engine's run state belongs to the run that goes
    runError_.reset();
    SetReport({});
    SetListing({});

    std::error_code ec;
    fs::current_path(programDir_, ec);
    if (ec)
        throw EInOutError("Ne moze da se predje u direktorijum \"" + programDir_ + "\": " + ec.message());
    // A letter that the model's code page cannot hold reaches the assembler in UTF-8; the model's
    // own file is written only by Save, which asks first.
    listingEncoding_ = view_.SourceFits(encoding_) ? encoding_ : TTextEncoding::Utf8;
    view_.SetTextEncoding(listingEncoding_);
    sourceText_ = view_.EditedSource();
    WriteFileReplacing(tempSource_, TextOf(sourceText_));
    view_.ShowPage(TWorkspacePage::Listing);

    std::unique_ptr<TMSLst> listing;
    bool errors = engine_.Assemble(listing);
    if (errors) {
        // The temporary source stays for the user to inspect; the earlier run's tables stay too.
        view_.ShowStatus("U modelu ima gresaka");
        view_.ShowMessage("U modelu ima gresaka!!!");
    } else {
        // the listing is there to read while the run goes
        SetListing(LinesOf(listing));
        TRunWatch watch;
        std::unique_ptr<TMSLst> report = RunWatched(watch);
        ReportRunEnd(watch);
        SetReport(LinesOf(report));
        DeleteFileIfExists(tempSource_);
        view_.ShowPage(TWorkspacePage::Rezultati);
    }
    SetListing(LinesOf(listing));

    view_.RefillTableList(engine_.ResultPages());
    resultsStale_ = false;
    view_.HideTableGrid();
    view_.SelectFirstTable();
}

std::unique_ptr<TMSLst> TModelWorkspace::RunWatched(TRunWatch& watch)
{
    struct TRunning {
        bool& flag;
        explicit TRunning(bool& f) : flag(f) { flag = true; }
        ~TRunning() { flag = false; }
    } running(running_);
    std::unique_ptr<TMSLst> report;
    view_.RunLive([&] { report = engine_.SimulateWatched(view_.ResultHost(), watch); }, watch);
    return report;
}

void TModelWorkspace::ReportRunEnd(const TRunWatch& watch)
{
    const TRunProgress progress = watch.Progress();
    const std::optional<TRunErrorPlace> error = watch.ErrorPlace();
    if (!error) {
        view_.ShowStatus(watch.StopRequested()
                             ? "Simulacija je prekinuta na zahtev korisnika: serija " + std::to_string(progress.Batch) +
                                   ", sat " + std::to_string(progress.Clock)
                             : "Simulacija je uspesno zavrsena");
        return;
    }
    auto numberAndLine = [](int number, int line) {
        return std::to_string(number) + (line ? " (red " + std::to_string(line) + ")" : std::string());
    };
    std::string text = "Simulacija je prekinuta greskom " + std::to_string(error->Error);
    int line = 0;
    if (error->Block != 0) {
        text += ": transakcija u bloku " + numberAndLine(error->Block, error->BlockLine) + ", ulazi u blok " +
                numberAndLine(error->NextBlock, error->NextBlockLine);
        // the block it tried to enter is the one whose operands or state failed, when it exists
        line = error->NextBlockLine ? error->NextBlockLine : error->BlockLine;
    } else if (error->Statement != 0) {
        text += " pri pripremi naredbe " + numberAndLine(error->Statement, error->StatementLine);
        line = error->StatementLine;
    }
    if (line)
        runError_ = TSourcePlace{line, 0};
    view_.ShowStatus(text);
}

std::optional<TSourcePlace> TModelWorkspace::ErrorPlace() const
{
    if (runError_)
        return runError_;
    return ListingErrorPlace(listingText_, sourceText_, listingEncoding_);
}

void TModelWorkspace::NoteEdit(bool editorModified)
{
    if (!editorModified)
        return;
    menu_.SetModified(true);
    resultsStale_ = true;
}

void TModelWorkspace::ReplaceSource(TLines lines)
{
    sourceText_ = std::move(lines);
    view_.ShowSource(sourceText_);
    view_.ShowPage(TWorkspacePage::IzvorniKod);
    menu_.SetModified(true);
    resultsStale_ = true;
}

void TModelWorkspace::PrintResults()
{
    // A report of one line or none counts as nothing to print.
    if (reportText_.size() > 1)
        view_.PrintReport("Rezultati simulacije : (" + menu_.CurrentName() + ")");
    else
        view_.ShowMessage("Nema rezultata koji bi mogli da se stampaju!");
}

void TModelWorkspace::CopyResults() { view_.CopyReport(); }
