#include "MainWorkspace.h"

#include "uFileWrite.h"

#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr const char* kCaption = "Zorvik";
constexpr const char* kTempSource = ".gps";   // an empty base name followed by the extension

/// Font names are short; anything longer is not a font-settings file.
constexpr std::int32_t kMaxFontName = 1024;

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
    view_.ShowPage(TWorkspacePage::IzvorniKod);
    programDir_ = programDir;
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

bool ParseWindowFont(const std::string& bytes, TWindowFont& font)
{
    if (bytes.size() < 4)
        return false;
    std::int32_t n = 0;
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
    view_.ShowListing(listingText_);
}

void TModelWorkspace::SetReport(TLines lines)
{
    reportText_ = std::move(lines);
    view_.ShowReport(reportText_);
}

void TModelWorkspace::DiscardResultPages()
{
    engine_.DestroyResultPages();
    view_.RefillTableList(nullptr);
}

void TModelWorkspace::NewModel()
{
    sourceText_.clear();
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
    return std::string(kCaption) + " : " + name.substr(name.find_last_of('/') + 1);
}

void TModelWorkspace::Simulate()
{
    SetReport({});
    SetListing({});

    std::error_code ec;
    fs::current_path(programDir_, ec);
    if (ec)
        throw EInOutError("Ne moze da se predje u direktorijum \"" + programDir_ + "\": " + ec.message());
    sourceText_ = view_.EditedSource();
    WriteFileReplacing(kTempSource, TextOf(sourceText_));
    view_.ShowPage(TWorkspacePage::Listing);

    std::unique_ptr<TMSLst> listing;
    bool errors = engine_.Assemble(listing);
    if (errors) {
        // The temporary source stays for the user to inspect; the earlier run's tables stay too.
        view_.ShowMessage("U modelu ima gresaka!!!");
    } else {
        std::unique_ptr<TMSLst> report = engine_.Simulate(view_.ResultHost());
        SetReport(LinesOf(report));
        DeleteFileIfExists(kTempSource);
        view_.ShowPage(TWorkspacePage::Rezultati);
    }
    SetListing(LinesOf(listing));

    view_.RefillTableList(engine_.ResultPages());
    resultsStale_ = false;
    view_.HideTableGrid();
    view_.SelectFirstTable();
}

void TModelWorkspace::NoteEdit(bool editorModified)
{
    if (!editorModified)
        return;
    menu_.SetModified(true);
    resultsStale_ = true;
}

void TModelWorkspace::PrintResults()
{
    if (reportText_.size() > 1)
        view_.PrintReport("Rezultati simulacije : (" + menu_.CurrentName() + ")");
    else
        view_.ShowMessage("Nema rezultata koji bi mogli da se stampaju!");
}

void TModelWorkspace::CopyResults() { view_.CopyReport(); }
