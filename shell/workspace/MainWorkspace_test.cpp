// Tests of the model workspace over fakes of the window, the menu and the engine, and over the real engine.
#include "MainWorkspace.h"

#include "uFileWrite.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

/// Records what the workspace asks of the window, in order.
class TFakeView : public TWorkspaceView, public TSimulatorHost {
public:
    // Text put here by the workspace counts as unmodified; text from Type counts as modified. The
    // load test relies on this to see that a loaded model is not taken for an edit.
    void ShowSource(const TLines& lines) override { source = lines, editorModified = false; }
    // Returns the same lines a test may set directly, so a test can change the text without
    // telling the workspace about an edit.
    TLines EditedSource() const override { return source; }
    void ShowListing(const TLines& lines) override { listing = lines; }
    void ShowReport(const TLines& lines) override { report = lines; }
    // Pages are logged by their enum number. In the expectations below 0 is the source, 1 comes up
    // for the listing and 2 for the report.
    void ShowPage(TWorkspacePage page) override { Log("page " + std::to_string(static_cast<int>(page))); }
    void SetCaption(const std::string& text) override { caption = text; }
    void ShowMessage(const std::string& text) override { Log("message " + text); }
    // A null list of pages gives the entry "refill 0", just as an empty list would, so tests that
    // care about the difference also look at engine.pages.
    void RefillTableList(const TResultPages* pages) override
    {
        titles.clear();
        if (pages)
            for (const TResultTable& t : *pages)
                titles.push_back(t.Title);
        Log("refill " + std::to_string(titles.size()));
    }
    void ClearChart() override { Log("clear chart"); }
    void HideTableGrid() override { Log("hide grid"); }
    void SelectFirstTable() override { Log("select first"); }
    TWindowFont WindowFont() const override { return font; }
    void SetWindowFont(const TWindowFont& f) override { font = f; }
    void PrintReport(const std::string& jobTitle) override { Log("print " + jobTitle); }
    void CopyReport() override { Log("copy"); }
    // The view is its own simulator host, so the width the fake engine records must have come
    // through this object.
    TSimulatorHost& ResultHost() override { return *this; }
    void Beep() override {}
    int HostWidth() const override { return 800; }

    /// The user types in the editor.
    void Type(const TLines& lines) { source = lines, editorModified = true; }
    void Log(const std::string& entry) { log.push_back(entry); }

    TLines source, listing, report;
    // Set by Type and cleared by ShowSource; Edit in the fixture hands it to NoteEdit as the
    // editor's state.
    bool editorModified = false;
    std::string caption;
    std::vector<std::string> titles;
    TWindowFont font{"Ottawa YU", false, false};
    std::vector<std::string> log;
};

// Plain storage for the two things the workspace shares with the menu: the modified flag, which it
// may set, and the model's name, which it only reads.
class TFakeMenu : public TModelMenuState {
public:
    bool Modified() const override { return modified; }
    void SetModified(bool m) override { modified = m; }
    std::string CurrentName() const override { return name; }
    bool modified = false;
    std::string name;
};

/// Assembles by reading the temporary source where the real assembler would; a line "ERR" is an error.
class TFakeEngine : public TModelEngine {
public:
    // Returns true when there are errors, not on success. It reads the file under tempBase, so the
    // workspace must have called UseFiles and written the source before assembling.
    bool Assemble(std::unique_ptr<TMSLst>& listing) override
    {
        std::string text = ReadWholeFile(tempBase + ".gps");
        assembledSource = text;
        listing = std::make_unique<TMSLst>();
        // Each source line gets a fixed prefix, so "ERR" is listed as "    1  ERR" and line n of
        // the source stands at index n - 1 of the listing.
        for (const std::string& line : SplitLines(text))
            listing->WriteLn("    1  " + line);
        bool errors = text.find("ERR") != std::string::npos;
        listing->WriteLn(errors ? "Error detected" : "No errors detected");
        return errors;
    }
    // The run number goes into the report, so a test can tell a fresh report from an earlier one
    // and see from runs whether a simulation took place at all.
    std::unique_ptr<TMSLst> Simulate(TSimulatorHost& host) override
    {
        ++runs;
        hostWidth = host.HostWidth();
        pages = std::make_unique<TResultPages>();
        // Only the titles of these two tables matter to the tests; their cells stay empty.
        pages->push_back(TResultTable{"Redovi", 8, 2, 97, {}});
        pages->push_back(TResultTable{"Uredjaji", 6, 2, 130, {}});
        auto report = std::make_unique<TMSLst>();
        report->WriteLn("ZORVIK/DRALO Ver. 4.0, Simulating results");
        report->WriteLn("run " + std::to_string(runs));
        return report;
    }
    const TResultPages* ResultPages() const override { return pages.get(); }
    void DestroyResultPages() override { pages.reset(); }
    // Keeps the base alone and ignores the second argument. The extension is added to the base
    // when the file is read, so a base ending in a slash gives a file named just ".gps".
    void UseFiles(const std::string& base, const std::string&) override { tempBase = base; }

    std::unique_ptr<TResultPages> pages;
    std::string tempBase;
    std::string assembledSource;
    int runs = 0;
    int hostWidth = 0;
};

// Gives each test a workspace already started over the fakes, with a program directory and a
// models directory of its own under the temporary folder.
class WorkspaceTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Simulate changes the current directory of the whole process, so the starting one is
        // remembered here for TearDown.
        oldDir_ = fs::current_path();
        // The process number keeps test programs running at the same time apart. A folder left by
        // an earlier process with the same number is removed first.
        root_ = fs::temp_directory_path() / ("zorvik-ws-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "program");
        fs::create_directories(root_ / "models");
        ws.StartUp(ProgramDir());
        // Drops the entries StartUp made, "page 0" and "clear chart", so each test compares only
        // what it caused itself.
        view.log.clear();
    }
    void TearDown() override
    {
        // Goes back before the folder is removed. Otherwise the process would stand in a deleted
        // directory and current_path in the next SetUp would fail.
        fs::current_path(oldDir_);
        fs::remove_all(root_);
    }

    std::string ProgramDir() const { return (root_ / "program").string() + "/"; }
    std::string Model(const char* name) const { return (root_ / "models" / name).string(); }
    static void Put(const std::string& path, const std::string& bytes) { WriteFileReplacing(path, bytes); }
    static std::string Get(const std::string& path) { return ReadWholeFile(path); }
    static bool Exists(const std::string& path) { return fs::exists(path); }

    // An edit has two halves, the changed text and the notice to the workspace. Setting
    // view.source alone leaves out the second half, and the results then stay current.
    void Edit(const TLines& lines)
    {
        view.Type(lines);
        ws.NoteEdit(view.editorModified);
    }

    TFakeView view;
    TFakeMenu menu;
    TFakeEngine engine;
    // Declared after the three fakes it is built from, so they are constructed before it and
    // destroyed after it.
    TModelWorkspace ws{view, menu, engine};
    fs::path oldDir_, root_;
};

}   // namespace

TEST_F(WorkspaceTest, StartUpShowsTheSourcePageAndKeepsTheDesignedFontWithoutConfigDat)
{
    // The fixture's own view has been through StartUp and had its log cleared, so a second view is
    // needed to see what StartUp asks for.
    TFakeView fresh;
    TModelWorkspace other(fresh, menu, engine);
    other.StartUp(ProgramDir());
    EXPECT_EQ(fresh.log, (std::vector<std::string>{"page 0", "clear chart"}));
    EXPECT_EQ(fresh.font.Name, "Ottawa YU");
    EXPECT_EQ(other.ProgramDir(), ProgramDir());
    EXPECT_FALSE(other.ResultsStale());
}

TEST_F(WorkspaceTest, SaveAfterNewWritesTheSourceAndEmptyListingAndReport)
{
    ws.NewModel();
    view.source = {"        GENERATE 10", "        TERMINATE 1"};   // text set without a key press
    ws.SaveModel(Model("banka"));
    EXPECT_EQ(Get(Model("banka.gps")), "        GENERATE 10\r\n        TERMINATE 1\r\n");
    // The results count as current after NewModel, so the empty listing and report are written as
    // empty files. Stale ones would be deleted instead, as the next test shows.
    EXPECT_EQ(Get(Model("banka.lst")), "");
    EXPECT_EQ(Get(Model("banka.rez")), "");
    EXPECT_EQ(view.caption, "Zorvik : banka");
}

TEST_F(WorkspaceTest, SaveAfterAnEditDeletesTheOldListingAndReport)
{
    // These files stand for results of an older text. After an edit they no longer match the
    // model, so the save must remove them rather than leave them beside the new source.
    Put(Model("banka.lst"), "old listing\r\n");
    Put(Model("banka.rez"), "old report\r\n");
    Edit({"        GENERATE 10"});
    EXPECT_TRUE(menu.modified);
    EXPECT_TRUE(ws.ResultsStale());
    ws.SaveModel(Model("banka"));
    EXPECT_EQ(Get(Model("banka.gps")), "        GENERATE 10\r\n");
    EXPECT_FALSE(Exists(Model("banka.lst")));
    EXPECT_FALSE(Exists(Model("banka.rez")));
    EXPECT_FALSE(ws.ResultsStale());
    // Saved again without a new edit, the (now empty) results count as current.
    ws.SaveModel(Model("banka"));
    EXPECT_TRUE(Exists(Model("banka.lst")));
}

TEST_F(WorkspaceTest, SaveAfterSimulateWritesWhatThePagesShowAndDropsTheTables)
{
    Edit({"        GENERATE 10", "        TERMINATE 1"});
    ws.Simulate();
    ASSERT_EQ(view.titles.size(), 2u);
    ws.SaveModel(Model("banka"));
    // The listing is the two prefixed source lines, the verdict and one empty line at the end,
    // each closed by CRLF; that is why the text ends in two of them.
    EXPECT_EQ(Get(Model("banka.lst")),
              "    1          GENERATE 10\r\n    1          TERMINATE 1\r\nNo errors detected\r\n\r\n");
    EXPECT_EQ(Get(Model("banka.rez")), "ZORVIK/DRALO Ver. 4.0, Simulating results\r\nrun 1\r\n\r\n");
    EXPECT_TRUE(view.titles.empty());
    EXPECT_EQ(engine.pages, nullptr);
    // Two lines from the fake engine and the empty line after them.
    EXPECT_EQ(view.report.size(), 3u);   // the report stays on its page
}

TEST_F(WorkspaceTest, LoadReadsTheListingAndReportWhenTheyExist)
{
    // The second line ends in a bare LF. The load must split there as it does at CRLF, and the
    // final line end must not add an empty line to the source.
    Put(Model("banka.gps"), "        GENERATE 10\r\n        TERMINATE 1\n");
    Put(Model("banka.lst"), "listing line\r\n");
    Put(Model("banka.rez"), "report 1\r\nreport 2\r\n");
    // Leaves a modified text, a report and two tables behind, so the checks below show that the
    // load replaces or drops each of them.
    Edit({"something"});
    ws.Simulate();
    view.log.clear();
    ws.LoadModel(Model("banka"));
    EXPECT_EQ(view.source, (TLines{"        GENERATE 10", "        TERMINATE 1"}));
    EXPECT_FALSE(view.editorModified);
    EXPECT_EQ(view.listing, (TLines{"listing line"}));
    EXPECT_EQ(view.report, (TLines{"report 1", "report 2"}));
    // The table list is emptied before the source page comes up, and no message is shown.
    EXPECT_EQ(view.log, (std::vector<std::string>{"refill 0", "page 0"}));
    EXPECT_EQ(engine.pages, nullptr);
    EXPECT_EQ(view.caption, "Zorvik : banka");
    EXPECT_FALSE(ws.ResultsStale());
    EXPECT_FALSE(menu.modified);
}

TEST_F(WorkspaceTest, LoadWithoutListingAndReportClearsTheEarlierOnes)
{
    Put(Model("a.gps"), "A\r\n");
    Put(Model("a.lst"), "listing of a\r\n");
    Put(Model("a.rez"), "report of a\r\n");
    Put(Model("b.gps"), "B\r\n");
    // Model "b" has neither a listing nor a report. Those of "a" must go, or they would be shown,
    // and could be saved, as results of "b".
    ws.LoadModel(Model("a"));
    ws.LoadModel(Model("b"));
    EXPECT_EQ(view.source, TLines{"B"});
    EXPECT_TRUE(view.listing.empty());
    EXPECT_TRUE(view.report.empty());
    EXPECT_TRUE(ws.ListingText().empty());
}

TEST_F(WorkspaceTest, LoadOfAMissingModelSaysSoAndChangesNothing)
{
    Edit({"my unsaved model"});
    // A listing alone does not make a model; the load goes by the .gps file.
    Put(Model("ghost.lst"), "x\r\n");
    ws.LoadModel(Model("ghost"));
    // The message is the only entry: no refill and no change of page, so the unsaved text stays in
    // view.
    EXPECT_EQ(view.log, (std::vector<std::string>{"message Izabrana datoteka ne postoji!"}));
    EXPECT_EQ(view.source, TLines{"my unsaved model"});
    EXPECT_TRUE(menu.modified);
    EXPECT_TRUE(ws.ResultsStale());
}

TEST_F(WorkspaceTest, LoadOfAnUnreadableModelRaisesAnErrorAndChangesNothing)
{
    Edit({"my unsaved model"});
    // A directory under the model's name does exist, so this is a read error and not the "does not
    // exist" message of the test above.
    fs::create_directory(Model("odd.gps"));
    EXPECT_THROW(ws.LoadModel(Model("odd")), EInOutError);
    EXPECT_EQ(view.source, TLines{"my unsaved model"});
    EXPECT_TRUE(ws.ResultsStale());
}

TEST_F(WorkspaceTest, LoadOfAPipeOrAnOversizedModelRaisesAnErrorWithoutWaitingAndChangesNothing)
{
    Edit({"my unsaved model"});
    // Opening a pipe for plain reading waits until a writer comes, so a load that did this would
    // hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(Model("pipe.gps").c_str(), 0600), 0);   // nobody writes it
    Put(Model("big.gps"), "* a comment\r\n");
    // Makes the file 67,108,865 bytes long, one more than 64 MiB. The added part reads as zeros
    // and need not be written out by the test.
    fs::resize_file(Model("big.gps"), (64u << 20) + 1);
    for (const char* name : {"pipe", "big"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(ws.LoadModel(Model(name)), EInOutError);
        EXPECT_EQ(view.source, TLines{"my unsaved model"});
    }
    // a listing beside the model that cannot be read ends the load the same way
    Put(Model("shop.gps"), " GENERATE 10\r\n");
    ASSERT_EQ(::mkfifo(Model("shop.lst").c_str(), 0600), 0);
    EXPECT_THROW(ws.LoadModel(Model("shop")), EInOutError);
    // The model itself could be read here, so its text must not be shown before the listing beside
    // it has been read too.
    EXPECT_EQ(view.source, TLines{"my unsaved model"});
}

// The model goes where the name the user saved it by leads; the files derived from a name (the
// temporary source and "config.dat" in the program directory) never go through a link to another
// owner's file.
TEST_F(WorkspaceTest, TheModelIsSavedThroughItsLinkButNoDerivedFileThroughAnotherOwnersLink)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "files of another owner need root to make";
    // Both files are handed to another user, so a link that leads to either of them is a link to
    // another owner's file.
    for (const char* name : {"shared.gps", "victim"}) {
        Put(Model(name), "theirs");
        ASSERT_EQ(::chown(Model(name).c_str(), 4242, 4242), 0);
    }
    fs::create_symlink(Model("shared.gps"), Model("banka.gps"));
    // The two names the program derives itself are planted as links to "victim" before anything is
    // saved, so writing through either would change that file.
    fs::create_symlink(Model("victim"), ProgramDir() + ".gps");
    fs::create_symlink(Model("victim"), ProgramDir() + "config.dat");
    ws.NewModel();
    view.source = {" GENERATE 10"};
    ws.SaveModel(Model("banka"));
    // The link the user saved by survives and the new text lands in its target; replacing the link
    // by a plain file would leave "shared.gps" with its old text.
    EXPECT_TRUE(fs::is_symlink(Model("banka.gps")));
    EXPECT_EQ(Get(Model("shared.gps")), " GENERATE 10\r\n");

    Edit({"ERR"});   // a model with errors: the temporary source stays to be looked at
    ws.Simulate();
    ws.SaveWindowFont();
    EXPECT_EQ(Get(ProgramDir() + ".gps"), "ERR\r\n");
    // Here the opposite holds: the planted links are gone from the program directory, and the
    // derived files stand in their place.
    for (const char* name : {".gps", "config.dat"})
        EXPECT_FALSE(fs::is_symlink(ProgramDir() + name)) << name;
    EXPECT_EQ(Get(Model("victim")), "theirs");
}

TEST_F(WorkspaceTest, SimulateWithoutErrorsRunsInTheProgramDirectoryAndShowsTheResults)
{
    menu.modified = true;
    Edit({"        GENERATE 10", "        TERMINATE 1"});
    ws.Simulate();
    EXPECT_EQ(fs::current_path().string() + "/", ProgramDir());
    EXPECT_EQ(engine.assembledSource, "        GENERATE 10\r\n        TERMINATE 1\r\n");
    // After a run without errors the temporary source is deleted; the test below shows that it
    // stays when there are errors.
    EXPECT_FALSE(Exists(ProgramDir() + ".gps"));
    EXPECT_EQ(engine.hostWidth, 800);
    EXPECT_EQ(view.listing.back(), "");
    EXPECT_EQ(view.listing[2], "No errors detected");
    EXPECT_EQ(view.report, (TLines{"ZORVIK/DRALO Ver. 4.0, Simulating results", "run 1", ""}));
    // The listing page comes up first and the report page after it. Only then is the table list
    // filled, the old grid hidden and the first table selected, since selecting needs a filled
    // list.
    EXPECT_EQ(view.log,
              (std::vector<std::string>{"page 1", "page 2", "refill 2", "hide grid", "select first"}));
    EXPECT_EQ(view.titles, (std::vector<std::string>{"Redovi", "Uredjaji"}));
    EXPECT_FALSE(ws.ResultsStale());
    EXPECT_TRUE(menu.modified);   // simulating is not saving
}

TEST_F(WorkspaceTest, SimulateWithErrorsKeepsTheTemporarySourceAndTheEarlierTables)
{
    Edit({"        GENERATE 10"});
    ws.Simulate();
    view.log.clear();
    // The second text differs from the first by a line the fake engine takes for an error, so the
    // first run's tables are at hand when assembly fails.
    Edit({"        GENERATE 10", "ERR"});
    ws.Simulate();
    EXPECT_EQ(Get(ProgramDir() + ".gps"), "        GENERATE 10\r\nERR\r\n");
    // Assembly errors stop the work before the engine's Simulate, so the count stays at the first
    // run.
    EXPECT_EQ(engine.runs, 1);
    EXPECT_TRUE(view.report.empty());
    EXPECT_TRUE(ws.ReportText().empty());
    EXPECT_EQ(view.listing[2], "Error detected");
    // There is no "page 2", because there is no report to show. The refill still counts two, as
    // the engine keeps the pages of the earlier run.
    EXPECT_EQ(view.log, (std::vector<std::string>{"page 1", "message U modelu ima gresaka!!!", "refill 2",
                                                  "hide grid", "select first"}));
    EXPECT_EQ(view.titles, (std::vector<std::string>{"Redovi", "Uredjaji"}));
    // The listing with its errors belongs to the current text, so the results are not stale
    // although the report is empty.
    EXPECT_FALSE(ws.ResultsStale());
}

TEST_F(WorkspaceTest, SimulateWithErrorsBeforeAnyRunListsNoTables)
{
    ws.NewModel();
    view.log.clear();
    Edit({"ERR"});
    ws.Simulate();
    EXPECT_TRUE(view.titles.empty());
    // Third entry, after "page 1" and the message. The engine has no pages yet, so the list is
    // refilled from nothing.
    EXPECT_EQ(view.log[2], "refill 0");
}

TEST_F(WorkspaceTest, SimulateInAMissingProgramDirectoryIsAnInOutError)
{
    TModelWorkspace lost(view, menu, engine);
    // StartUp accepts a directory that does not exist; the failure comes only when Simulate has to
    // work there.
    lost.StartUp((root_ / "gone").string() + "/");
    EXPECT_THROW(lost.Simulate(), EInOutError);
    EXPECT_EQ(engine.runs, 0);
}

TEST_F(WorkspaceTest, NewClearsEverythingAndDropsTheTables)
{
    Edit({"        GENERATE 10"});
    ws.Simulate();
    view.log.clear();
    ws.NewModel();
    EXPECT_TRUE(view.source.empty());
    EXPECT_TRUE(view.listing.empty());
    EXPECT_TRUE(view.report.empty());
    EXPECT_EQ(engine.pages, nullptr);
    // The same two steps, in the same order, as after a load: the tables go first, then the source
    // page is shown.
    EXPECT_EQ(view.log, (std::vector<std::string>{"refill 0", "page 0"}));
    EXPECT_EQ(view.caption, "Zorvik");
    EXPECT_FALSE(ws.ResultsStale());
}

TEST_F(WorkspaceTest, OnlyAModifiedEditorMarksTheModel)
{
    view.editorModified = false;
    // A notice that comes while the editor is unmodified must mark neither the model nor the
    // results.
    ws.NoteEdit(view.editorModified);
    EXPECT_FALSE(menu.modified);
    EXPECT_FALSE(ws.ResultsStale());
    ws.NoteEdit(true);
    EXPECT_TRUE(menu.modified);
    EXPECT_TRUE(ws.ResultsStale());
}

TEST_F(WorkspaceTest, AReplacedTextIsAnUnsavedEditWhoseOldResultsAreNotSaved)
{
    Edit({"        GENERATE 10", "        TERMINATE 1"});
    ws.Simulate();
    ws.SaveModel(Model("banka"));
    // Cleared by hand, so that the flag found set further down can only come from ReplaceSource.
    // The second Simulate gives the saved model current results again, which the replacement must
    // make stale.
    menu.modified = false;
    ws.Simulate();
    ASSERT_FALSE(ws.ResultsStale());
    view.log.clear();

    ws.ReplaceSource({"SIMULATE", "       GENERATE 5", "END"});
    EXPECT_EQ(view.source, (TLines{"SIMULATE", "       GENERATE 5", "END"}));
    EXPECT_EQ(ws.SourceText(), view.source);
    EXPECT_EQ(view.log, (std::vector<std::string>{"page 0"}));
    EXPECT_TRUE(menu.modified);
    EXPECT_TRUE(ws.ResultsStale());
    // The model keeps its name, so the next save goes over the same files.
    EXPECT_EQ(view.caption, "Zorvik : banka");

    // Saved, the new text stands alone: the old model's listing and report go with the old text.
    ws.SaveModel(Model("banka"));
    EXPECT_EQ(Get(Model("banka.gps")), "SIMULATE\r\n       GENERATE 5\r\nEND\r\n");
    EXPECT_FALSE(Exists(Model("banka.lst")));
    EXPECT_FALSE(Exists(Model("banka.rez")));
}

TEST_F(WorkspaceTest, PrintNeedsAReportOfMoreThanOneLine)
{
    // Printing puts the full name from the menu into the job title, while the caption shows only
    // its last part.
    menu.name = "/home/ana/modeli/banka";
    ws.PrintResults();
    Put(Model("one.gps"), "A\r\n");
    Put(Model("one.rez"), "only line\r\n");
    ws.LoadModel(Model("one"));
    view.log.clear();
    ws.PrintResults();
    // One line is not enough for a report. The fake engine's report has three with its closing
    // empty line, so the second attempt below does print.
    EXPECT_EQ(view.log, (std::vector<std::string>{"message Nema rezultata koji bi mogli da se stampaju!"}));
    Edit({"A"});
    ws.Simulate();
    view.log.clear();
    ws.PrintResults();
    ws.CopyResults();
    EXPECT_EQ(view.log, (std::vector<std::string>{"print Rezultati simulacije : (/home/ana/modeli/banka)", "copy"}));
}

TEST_F(WorkspaceTest, PrintWithoutReportShowsTheMessage)
{
    ws.PrintResults();
    EXPECT_EQ(view.log, (std::vector<std::string>{"message Nema rezultata koji bi mogli da se stampaju!"}));
}

TEST(CaptionFor, ShowsOnlyTheFileNamePart)
{
    EXPECT_EQ(TModelWorkspace::CaptionFor(""), "Zorvik");
    EXPECT_EQ(TModelWorkspace::CaptionFor("/home/ana/modeli/banka"), "Zorvik : banka");
    EXPECT_EQ(TModelWorkspace::CaptionFor("banka"), "Zorvik : banka");
    // The part after the dot is kept: the name is expected without ".gps", and nothing is cut off
    // it.
    EXPECT_EQ(TModelWorkspace::CaptionFor("/m/a.b"), "Zorvik : a.b");
}

TEST_F(WorkspaceTest, ConfigDatRoundTripsNameAndStylesInItsLayout)
{
    view.font = {"Liberation Sans", true, false};
    ws.SaveWindowFont();
    // The layout is a four-byte length, lowest byte first, then the name and one byte each for
    // bold and italic. "Liberation Sans" has 15 letters (0x0f), so the file holds 4 + 15 + 2 = 21
    // bytes. The size is passed explicitly because the text contains zero bytes.
    EXPECT_EQ(Get(ProgramDir() + "config.dat"), std::string("\x0f\0\0\0Liberation Sans\x01\x00", 21));
    TFakeView next;
    TModelWorkspace again(next, menu, engine);
    again.StartUp(ProgramDir());
    EXPECT_EQ(next.font.Name, "Liberation Sans");
    EXPECT_TRUE(next.font.Bold);
    EXPECT_FALSE(next.font.Italic);
}

TEST_F(WorkspaceTest, ConfigDatStylesAreAddedNotReplaced)
{
    Put(ProgramDir() + "config.dat", std::string("\x05\0\0\0Arial\x00\x01", 11));
    TFakeView next;
    // The window starts bold and the file says not bold but italic. Both end up set, since a zero
    // style byte leaves the window's style as it was.
    next.font = {"Ottawa YU", true, false};
    TModelWorkspace again(next, menu, engine);
    again.StartUp(ProgramDir());
    EXPECT_EQ(next.font.Name, "Arial");
    EXPECT_TRUE(next.font.Bold);
    EXPECT_TRUE(next.font.Italic);
}

TEST_F(WorkspaceTest, ABrokenConfigDatKeepsTheDesignedFont)
{
    // A whole file needs 4 + length + 2 bytes, so a length of 5 needs 11, and 9 or 10 are too few.
    // The last length is 2147483647: adding even 1 to it overflows a 32-bit int, so a check that
    // sums first could let it pass.
    const std::string cases[] = {
        std::string("", 0),
        std::string("\x05\0", 2),
        std::string("\x05\0\0\0Arial", 9),                    // no style bytes
        std::string("\x05\0\0\0Arial\x01", 10),               // one style byte
        std::string("\0\0\0\0\x01\x01", 6),                   // empty name
        std::string("\xff\xff\xff\xff\x01\x01", 6),           // negative length
        std::string("\xff\xff\xff\x7f" "Arial\x01\x01", 11),  // longer than the file
    };
    for (const std::string& bytes : cases) {
        Put(ProgramDir() + "config.dat", bytes);
        TFakeView next;
        TModelWorkspace again(next, menu, engine);
        again.StartUp(ProgramDir());
        // The bytes of the failing case are printed in readable form, as they hold zeros and other
        // unprintable characters.
        EXPECT_EQ(next.font.Name, "Ottawa YU") << testing::PrintToString(bytes);
        EXPECT_FALSE(next.font.Bold || next.font.Italic) << testing::PrintToString(bytes);
    }
}

TEST_F(WorkspaceTest, AFailedSaveLeavesTheOldFilesWhole)
{
    Put(Model("banka.gps"), "old model\r\n");
    Put(Model("banka.lst"), "old listing\r\n");
    Put(Model("banka.rez"), "old report\r\n");
    // The line is far longer than the 64 bytes allowed below, so writing the new model must fail
    // part of the way.
    Edit({std::string(4096, 'x')});
    rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Going over the file size limit raises SIGXFSZ, which ends the process by default. With the
    // signal ignored, the write fails with an error the program can handle.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered, so the test can raise it again without special rights.
    small.rlim_cur = 64;   // a disk that fills up after 64 bytes
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The outcome is kept and checked after the limit is lifted, because test output going to a
    // file would run into the same limit.
    bool threw = false;
    try {
        ws.SaveModel(Model("banka"));
    } catch (const EInOutError&) {
        threw = true;
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(threw);
    EXPECT_EQ(Get(Model("banka.gps")), "old model\r\n");
    EXPECT_EQ(Get(Model("banka.lst")), "old listing\r\n");
    EXPECT_EQ(Get(Model("banka.rez")), "old report\r\n");
    // Nothing was saved, so the edit still counts and a later save will deal with the old results
    // again.
    EXPECT_TRUE(ws.ResultsStale());
}

TEST_F(WorkspaceTest, AListingThatCannotBeDeletedEndsTheSave)
{
    Edit({"A"});
    // A directory takes the listing's name, so the stale listing cannot be deleted as a file.
    fs::create_directory(Model("banka.lst"));
    EXPECT_THROW(ws.SaveModel(Model("banka")), EInOutError);
    // The model is written before the old results are deleted, so the new text is on disk although
    // the save ends in an error.
    EXPECT_EQ(Get(Model("banka.gps")), "A\r\n");
}

// The same workspace over the program's own assembler and simulator.
class WorkspaceEngineTest : public WorkspaceTest {
protected:
    // The base SetUp comes first, as it makes the program directory the message files are copied
    // into.
    void SetUp() override
    {
        WorkspaceTest::SetUp();
        const char* source = std::getenv("ZORVIK_SOURCE_DIR");
        // Ends SetUp here, since a path must not be built from a null pointer; the test body is
        // then not run.
        ASSERT_NE(source, nullptr);
        source_ = source;
        for (const char* file : {"GPSSASM.ERR", "GPSS.ERR"})
            fs::copy_file(source_ / "data" / file, fs::path(ProgramDir()) / file);
    }
    TLines Example(const char* name) const
    {
        return SplitLines(ReadWholeFile((source_ / "examples" / name).string()));
    }

    // Shares the view and the menu with ws but has not been started, so each test calls StartUp
    // with the places it needs. The engine is one object for the whole process and carries its
    // file names from test to test.
    TModelWorkspace real{view, menu, BuiltInEngine()};
    fs::path source_;
};

TEST_F(WorkspaceEngineTest, SimulatingAnExampleListsItsTablesAndSavesWhatItShows)
{
    real.StartUp(ProgramDir());
    view.log.clear();
    view.Type(Example("transit.gps"));
    real.Simulate();
    EXPECT_FALSE(Exists(ProgramDir() + ".gps"));
    // Whole lines are compared, so "No errors detected" and "Error detected" cannot be taken for
    // each other.
    EXPECT_NE(std::find(view.listing.begin(), view.listing.end(), "No errors detected"), view.listing.end());
    ASSERT_FALSE(view.report.empty());
    EXPECT_EQ(view.report[0], "ZORVIK/DRALO Ver. 4.0, Simulating results");
    EXPECT_EQ(view.titles, (std::vector<std::string>{"Tabela1", "Redovi", "Uredjaji"}));
    EXPECT_EQ(view.log.front(), "page 1");
    EXPECT_NE(std::find(view.log.begin(), view.log.end(), "page 2"), view.log.end());
    // Reads row 1, column 3 of the second table, "Redovi", counting from 0. A missing row or
    // column throws instead of reading past the end.
    EXPECT_EQ(BuiltInEngine().ResultPages()->at(1).Cells.at(1).at(3), "505");

    real.SaveModel(Model("transit"));
    EXPECT_EQ(SplitLines(Get(Model("transit.rez"))), view.report);
    EXPECT_EQ(SplitLines(Get(Model("transit.lst"))), view.listing);
    EXPECT_EQ(BuiltInEngine().ResultPages(), nullptr);
}

// An installed program: message files in share/zorvik, the temporary model (named for the process) and
// "config.dat" in the user's folder, nothing in the program folder.
TEST_F(WorkspaceEngineTest, AnInstalledProgramKeepsItsStateInTheUsersFolder)
{
    fs::create_directories(root_ / "share" / "zorvik");
    // The files are moved, not copied: the program folder must be empty for the check at the end,
    // and the engine must find its messages in the data folder.
    for (const char* file : {"GPSSASM.ERR", "GPSS.ERR"})
        fs::rename(fs::path(ProgramDir()) / file, root_ / "share" / "zorvik" / file);
    TProgramPlaces places;
    places.ProgramDir = ProgramDir();
    places.DataDir = (root_ / "share" / "zorvik").string() + "/";
    // State and configuration share one folder here, which is why "config.dat" is looked for
    // beside the temporary model.
    places.StateDir = places.ConfigDir = (root_ / "state").string() + "/";
    places.TempBase = ".zorvik-77";
    places.OwnFolder = false;
    fs::create_directories(places.StateDir);
    real.StartUp(places);

    view.Type({" SIMULATE", " GENERATE 10", " NOSUCHBLOCK 3", " END"});
    real.Simulate();
    EXPECT_EQ(Get(places.StateDir + ".zorvik-77.gps"), " SIMULATE\r\n GENERATE 10\r\n NOSUCHBLOCK 3\r\n END\r\n");
    EXPECT_NE(std::find(view.listing.begin(), view.listing.end(), "Error detected"), view.listing.end());
    // the listing's message line came from share/zorvik's GPSSASM.ERR
    const TLines messages = SplitLines(Get(places.DataDir + "GPSSASM.ERR"));
    EXPECT_NE(std::find_first_of(view.listing.begin(), view.listing.end(), messages.begin(), messages.end()),
              view.listing.end());

    view.Type(Example("transit.gps"));
    real.Simulate();
    // The good run removes the temporary source that the failed run before it had left under the
    // same name.
    EXPECT_FALSE(Exists(places.StateDir + ".zorvik-77.gps"));
    ASSERT_FALSE(view.report.empty());
    EXPECT_EQ(view.titles.size(), 3u);
    real.SaveWindowFont();
    EXPECT_TRUE(Exists(places.StateDir + "config.dat"));
    // The distance between the two iterators is the number of entries in the program folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(ProgramDir()), fs::directory_iterator()), 0);

    real.StartUp(ProgramDir());   // the engine is the program's one: back to the plain names
}

TEST_F(WorkspaceEngineTest, AModelWithErrorsKeepsItsTemporarySourceAndTheEarlierTables)
{
    real.StartUp(ProgramDir());
    view.Type(Example("shop.gps"));
    real.Simulate();
    // Three tables must be there before the failing run, or the last check could not show that
    // they were kept.
    ASSERT_EQ(view.titles.size(), 3u);
    view.log.clear();
    view.Type({" SIMULATE", " GENERATE 10", " NOSUCHBLOCK 3", " END"});
    real.Simulate();
    EXPECT_EQ(view.log[1], "message U modelu ima gresaka!!!");
    EXPECT_EQ(Get(ProgramDir() + ".gps"), " SIMULATE\r\n GENERATE 10\r\n NOSUCHBLOCK 3\r\n END\r\n");
    EXPECT_NE(std::find(view.listing.begin(), view.listing.end(), "Error detected"), view.listing.end());
    EXPECT_TRUE(view.report.empty());
    EXPECT_EQ(view.titles, (std::vector<std::string>{"Tabela1", "Redovi", "Uredjaji"}));
}
