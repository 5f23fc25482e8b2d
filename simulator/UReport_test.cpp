// Tests of the simulation report and its result tables.
#include "UReport.h"

#include <gtest/gtest.h>

#include <clocale>

namespace {

// Checks WriteReport from a hand-filled run state to the finished text and grids, without running
// a simulation. The Report fixture builds empty tables and a host whose width the tests can set;
// each test puts records into run.Store, calls WriteReport once or more, and compares Lines() and
// Pages() with literal values. Records carry their accumulated figures directly, so averages can
// be worked out by hand from the numbers in the test.
class TFixedHost : public TSimulatorHost {
public:
    void ShowMessage(const std::string&) override {}
    void Beep() override {}
    int HostWidth() const override { return Width; }
    int Width = 800;
};

/// A run state with empty tables at their initial capacities, ready for a hand-made batch.
class Report : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The reals are formatted with the locale's decimal separator, and the expected texts
        // contain a point.
        std::setlocale(LC_NUMERIC, "C");
        TEntityStore& s = run.Store;
        // The tables must reach the highest numbers used below, such as block 1000 and savevalue
        // 500.
        s.Blocks.Create(3000, 2);
        s.Facilities.Create(100, 30);
        s.Storages.Create(100, 10);
        s.Queues.Create(100, 31);
        s.UserChains.Create(100, 29);
        s.Tables.Create(100, 11);
        s.Functions.Create(100, 9);
        s.Variables.Create(100, 7);
        s.Savevalues.Create(500, 13);
        s.LogicSwitches.Create(500, 34);
        run.Host = &host;
        run.PrintReport = true;
        // Created here so that tests of a silent batch can ask for Count() on an existing object.
        // ResultPages stays null, which lets tests check that no table was made.
        run.ReportLines = std::make_unique<TMSLst>();
        run.RelativeClock = 1000;
        run.AbsoluteClock = 1500;
    }

    TBlock& AddBlock(int n, int current, int total)
    {
        // The reference is to the slot in the store, which owns the block. Adding the same number
        // again replaces the block and ends the life of the earlier one.
        auto& b = run.Store.Blocks[n] = std::make_unique<TBlock>();
        b->BlockType = stAdvance;
        b->CurrentCount = current;
        b->TotalCount = total;
        return *b;
    }

    /// Table 1 with limits 10, 15, 20 and the overflow class, after tabulating 10, 11, 20, 21, -7.
    TTableEntity& AddTabulatedTable(int n)
    {
        auto& t = run.Store.Tables[n] = std::make_unique<TTableEntity>();
        t->ClassCount = 3;
        t->Width = 5;
        // 10 and -7 fall in the class up to 10, 11 in the one up to 15, 20 in the one up to 20,
        // and 21 overflows.
        const int frequencies[] = {2, 1, 1, 1};
        // The limits come out as 10, 15, 20 and 25. The 25 belongs to the overflow class and is
        // never printed.
        for (int k = 1; k <= 4; ++k)
            t->Classes[static_cast<size_t>(k)] = {10 + 5 * (k - 1), frequencies[k - 1]};
        // The report takes these totals as they are, so they must agree with the values: the sum
        // is 55, the mean 55 / 5, and the mean square 1111 / 5 = 222.2.
        t->Count = 5;
        t->Sum = 55;
        t->Mean = 11;
        t->MeanSquare = 222.2;
        t->OverflowSum = 21;
        return *t;
    }

    // After a final WriteLn the list ends with one more empty string, the line still open. That is
    // why the expected texts have one empty entry more than the report has closing blank lines.
    std::vector<std::string> Lines() const { return run.ReportLines->Lines(); }
    // Valid only after a report has produced a table; before that the pointer is null.
    const TResultPages& Pages() const { return *run.ResultPages; }

    // Declared before run, so it is destroyed after it and run.Host never outlives its target.
    TFixedHost host;
    TRunState run;
};

using Row = std::vector<std::string>;

/// The title and size of a result table; given the host's width, also its column width.
void ExpectShape(const TResultTable& grid, const std::string& title, int cols, int rows, int hostWidth = 0)
{
    SCOPED_TRACE(title);
    EXPECT_EQ(grid.Title, title);
    EXPECT_EQ(grid.Cols, cols);
    EXPECT_EQ(grid.Rows, rows);
    // Width 0 leaves the column width unchecked. The division is whole: 800 over 7 columns gives
    // 114, less 3 is 111.
    if (hostWidth > 0) {
        EXPECT_EQ(grid.ColWidth, hostWidth / cols - 3);
    }
}

TEST_F(Report, OnlyBlocksGiveBannerClocksAndBlockCountsAndNoResultTable)
{
    AddBlock(1, 0, 25);
    AddBlock(2, 3, 24);
    WriteReport(run);
    const std::vector<std::string> expected = {
        "ZORVIK/DRALO Ver. 4.0, Simulating results",
        "",
        "Relative clock         1000  Absolute clock         1500",
        "Block counts",
        "Block Current Total",
        "   1         0      25",
        "   2         3      24",
        "",
        "",
    };
    EXPECT_EQ(Lines(), expected);
    EXPECT_TRUE(run.BannerWritten);
    // Block counts exist only as text, so no page list is created.
    EXPECT_FALSE(run.ResultPages);
}

TEST_F(Report, BannerComesOnceWithTheFirstBatchThatReports)
{
    AddBlock(1, 0, 1);
    run.PrintReport = false;               // START ...,NP
    WriteReport(run);
    // A batch without a report must not use up the banner either, or the next one would lack it.
    EXPECT_EQ(run.ReportLines->Count(), 0);
    EXPECT_FALSE(run.BannerWritten);

    run.PrintReport = true;
    WriteReport(run);
    WriteReport(run);
    int banners = 0;
    // Each comparison adds 1 or 0. Two reports have been written by now, so a banner per batch
    // would give 2.
    for (const std::string& line : Lines())
        banners += line == "ZORVIK/DRALO Ver. 4.0, Simulating results";
    EXPECT_EQ(banners, 1);
    // Entries 0 and 1 are the banner and its blank line, and the clocks follow at once.
    EXPECT_EQ(Lines()[2].substr(0, 14), "Relative clock");
}

TEST_F(Report, AStoppedRunWritesNothingAndAddsNoTable)
{
    AddBlock(1, 0, 1);
    // A storage would produce a grid if the report ran, so the null ResultPages below really tests
    // the stop. PrintReport is still true, leaving Stopped as the only reason for silence.
    run.Store.Storages[1] = std::make_unique<TStorage>();
    run.Stopped = true;
    WriteReport(run);
    EXPECT_EQ(run.ReportLines->Count(), 0);
    EXPECT_FALSE(run.ResultPages);
    EXPECT_FALSE(run.BannerWritten);
}

TEST_F(Report, StoragesLineUpUnderTheirHeadersAndFillSkladista)
{
    // Entries and EntriesAtChange differ, which shows the divisor in use: 91.5 / 6 gives 15.250,
    // while 91.5 / 10 would give 9.150. The Entries column still prints 10.
    auto& st = run.Store.Storages[1] = std::make_unique<TStorage>();
    // average contents 91.5 / 61, utilisation that over 2, average time 91.5 / 6
    *st = {.Capacity = 2, .Contents = 1, .Entries = 10, .MaxContents = 2, .LastChange = 61, .EntriesAtChange = 6,
           .CapacityAtChange = 2, .Area = 91.5};
    WriteReport(run);
    const std::vector<std::string> expected = {
        "ZORVIK/DRALO Ver. 4.0, Simulating results",
        "",
        "Relative clock         1000  Absolute clock         1500",
        "Storage Capacity  Average   Average   Entries  Average  Current  Maximum",
        "                 Contents Utilisation         Time/tran Contents Contents",
        "     1           2     1.500         .750       10     15.250         1         2",
        "",
        "",
    };
    EXPECT_EQ(Lines(), expected);

    ASSERT_EQ(Pages().size(), 1u);
    const TResultTable& grid = Pages()[0];
    ExpectShape(grid, "Skladista", 8, 2, 800);
    EXPECT_EQ(grid.Cells[0], (Row{"Skladiste", "Kapacitet", "Prosecni sadrzaj", "Prosecna iskoriscenost",
                                  "Broj ulazaka", "Prosecno zadrzavanje", "Trenutni sadrzaj",
                                  "Maksimalni sadrzaj"}));
    // The same reals as in the text, but without trailing zeros and with the leading 0: 1.500
    // becomes 1.5 and .750 becomes 0.75.
    EXPECT_EQ(grid.Cells[1], (Row{"1", "2", "1.5", "0.75", "10", "15.25", "1", "2"}));
}

TEST_F(Report, FrequencyTableWithOverflowClass)
{
    // With standard deviation 11.247, the limit 10 gives 10 / 11 = .909 as multiple and (10 - 11)
    // / 11.247 = -.089 as deviation. The cumulative column ends at 100 only with the overflow
    // class, since the three ordinary ones hold 4 of the 5 values.
    AddTabulatedTable(1);
    WriteReport(run);
    const std::vector<std::string> expected = {
        "ZORVIK/DRALO Ver. 4.0, Simulating results",
        "",
        "Relative clock         1000  Absolute clock         1500",
        "Table     1",
        "Entries in table  Mean argument Standard deviation  Sum of arguments",
        "                5          11.000              11.247             55.000",
        "",
        "   Upper Observed  Percent  Cumulative Cumulative Multiple Deviation",
        "   limit frequency of total percentage remaninder  of mean from mean",
        "       10          2    40.000      40.000      60.000      .909     -.089",
        "       15          1    20.000      60.000      40.000     1.364      .356",
        "       20          1    20.000      80.000      20.000     1.818      .800",
        "Overflow          1    20.000     100.000",
        "Average value of overflow      21.000",
        "",
        "",
        "",
    };
    // Of the three closing empty entries, one ends the table, one ends the section of tables, and
    // the last is the open line.
    EXPECT_EQ(Lines(), expected);

    ASSERT_EQ(Pages().size(), 1u);
    const TResultTable& grid = Pages()[0];
    // Five rows: headers, three classes, and the row added for the overflow.
    ExpectShape(grid, "Tabela1", 7, 5, 800);
    EXPECT_EQ(grid.Cells[0], (Row{"Gornja granica", "Frekvencija", "Procenat od ukupnog broja",
                                  "Kumulativni procenat", "Kumulativni ostatak", "Multiple of mean",
                                  "Odstupanje od sr.vr."}));
    EXPECT_EQ(grid.Cells[1], (Row{"10", "2", "40", "40", "60", "0.91", "-0.09"}));
    EXPECT_EQ(grid.Cells[2], (Row{"15", "1", "20", "60", "40", "1.36", "0.36"}));
    EXPECT_EQ(grid.Cells[3], (Row{"20", "1", "20", "80", "20", "1.82", "0.8"}));
    // The overflow row fills four cells, yet must have all seven like the others.
    EXPECT_EQ(grid.Cells[4], (Row{"Overflow", "1", "20", "100", "", "", ""}));
}

TEST_F(Report, EmptyOverflowClassWritesNothingAndLeavesTheLastGridRowOut)
{
    TTableEntity& t = AddTabulatedTable(2);
    // The overflow's one entry moves to the first class, so the frequencies still add up to Count,
    // 5.
    t.Classes[4].Frequency = 0;
    t.Classes[1].Frequency = 3;
    WriteReport(run);
    // Both lines of the overflow part are looked for, the class itself and its average. No other
    // line of this report starts with either word.
    for (const std::string& line : Lines()) {
        EXPECT_NE(line.substr(0, 8), "Overflow");
        EXPECT_NE(line.substr(0, 7), "Average");
    }
    const TResultTable& grid = Pages()[0];
    EXPECT_EQ(grid.Title, "Tabela2");
    EXPECT_EQ(grid.Rows, 4);           // the header and the three ordinary classes
    EXPECT_EQ(grid.Cells[3][0], "20");
}

TEST_F(Report, OneTabulatedValueHasNoDeviation)
{
    // The single value 7 lies above the limit 0 and below 10, so the first class is empty with 100
    // per cent remaining and the second holds everything.
    auto& t = run.Store.Tables[1] = std::make_unique<TTableEntity>();
    t->ClassCount = 2;
    t->Width = 10;
    t->Classes[1] = {0, 0};
    t->Classes[2] = {10, 1};
    t->Classes[3] = {20, 0};
    t->Count = 1;
    t->Sum = 7;
    t->Mean = 7;
    t->MeanSquare = 49;
    WriteReport(run);
    const std::vector<std::string> lines = Lines();
    // Entry 3 is the table's title, 4 the headings and 5 the totals. The classes start at 9, after
    // a blank line and two heading lines.
    EXPECT_EQ(lines[5], "                1           7.000                .000              7.000");
    EXPECT_EQ(lines[9], "        0          0      .000        .000     100.000      .000      .000");
    // The multiple is 10 / 7 = 1.429, but the deviation is 0 because one value has no standard
    // deviation to divide by.
    EXPECT_EQ(lines[10], "       10          1   100.000     100.000        .000     1.429      .000");
    EXPECT_EQ(Pages()[0].Cells[2], (Row{"10", "1", "100", "100", "0", "1.43", "0"}));
}

TEST_F(Report, AnEmptyTableShowsZeros)
{
    auto& t = run.Store.Tables[1] = std::make_unique<TTableEntity>();
    t->ClassCount = 1;
    t->Classes[1] = {5, 0};
    WriteReport(run);
    // The limit is printed although Count is 0. The remainder is 0 too, not 100, since no
    // percentage is worked out for an empty table.
    EXPECT_EQ(Lines()[9], "        5          0      .000        .000        .000      .000      .000");
    EXPECT_EQ(Pages()[0].Rows, 2);
}

TEST_F(Report, RedoviHasARowPerNumberAndAnEmptyRowForAMissingQueue)
{
    // Queue 1 averages 100 / 80 = 1.25 in contents and 100 / 8 = 12.5 in time, and 2 of its 8
    // entries did not wait, 25 per cent.
    auto& q1 = run.Store.Queues[1] = std::make_unique<TQueueEntity>();
    *q1 = {.Contents = 1, .Entries = 8, .MaxContents = 3, .ZeroEntries = 2, .LastChange = 80, .EntriesAtChange = 8,
           .Area = 100};
    // Here 2 / 32 = 0.0625 is an exact tie and rounds to even, .062 in the text and 0.062 in the
    // grid.
    auto& q3 = run.Store.Queues[3] = std::make_unique<TQueueEntity>();
    *q3 = {.Contents = 0, .Entries = 3, .MaxContents = 1, .ZeroEntries = 1, .LastChange = 32, .EntriesAtChange = 3,
           .Area = 2};
    WriteReport(run);
    const std::vector<std::string> expected = {
        "ZORVIK/DRALO Ver. 4.0, Simulating results",
        "",
        "Relative clock         1000  Absolute clock         1500",
        "",
        "Queue Maximum  Average   Total    Zero  Percent   Average   Current",
        "      contents contents entries entries   zeros  time/trans contents",
        "     1        3      1.250       8        2   25.000      12.500          1",
        "     3        1       .062       3        1   33.333        .667          0",
        "",
        "",
    };
    EXPECT_EQ(Lines(), expected);

    const TResultTable& grid = Pages()[0];
    // The highest queue is 3, so there are four rows with the headers, though only two queues
    // exist.
    ExpectShape(grid, "Redovi", 8, 4);
    EXPECT_EQ(grid.Cells[0], (Row{"Red", "Maksimalni sadrzaj", "Prosecni sadrzaj", "Ukupno ulazaka",
                                  "Broj ulazaka bez zadrzavanja", "Procenat ul. baz zadrzavanja",
                                  "Prosecno zadrzavanje", "Trenutni sadrzaj"}));
    EXPECT_EQ(grid.Cells[1], (Row{"1", "3", "1.25", "8", "2", "25", "12.5", "1"}));
    // Row(8) is eight empty strings: queue 2 has no line in the text but keeps its place in the
    // grid.
    EXPECT_EQ(grid.Cells[2], Row(8));
    EXPECT_EQ(grid.Cells[3], (Row{"3", "1", "0.062", "3", "1", "33.333", "0.667", "0"}));
}

TEST_F(Report, AQueueNeverEnteredHasNoPercentOfZeros)
{
    // All counters are at their defaults, so neither the percentage nor the averages may divide by
    // zero entries or zero time.
    run.Store.Queues[1] = std::make_unique<TQueueEntity>();
    WriteReport(run);
    EXPECT_EQ(Lines()[6], "     1        0       .000       0        0     .000        .000          0");
    EXPECT_EQ(Pages()[0].Cells[1][5], "0");
}

TEST_F(Report, FacilitiesAndUserChainsFillUredjajiAndKorisnickiRedovi)
{
    // Facility 2 stands alone, so its row in the grid is 2 and row 1 stays empty. Entries is 12
    // but the average time divides by EntriesAtChange: 58 / 8 = 7.25.
    auto& f = run.Store.Facilities[2] = std::make_unique<TFacility>();
    f->Entries = 12;
    f->LastChange = 127;   // utilisation 58 / 127, average time 58 / 8
    f->EntriesAtChange = 8;
    f->BusyTime = 58;
    f->Seizers = 1;
    auto& c = run.Store.UserChains[1] = std::make_unique<TUserChain>();
    c->Entries = 4;
    c->Contents = 2;
    c->LastChange = 16;   // average contents 14 / 16, average time 14 / 4
    c->EntriesAtChange = 4;
    c->Area = 14;
    c->MaxContents = 3;
    // The report reads the width through run.Host while it runs, so a change after SetUp still
    // counts: 500 over 6 columns gives 83, less 3 is 80.
    host.Width = 500;
    WriteReport(run);
    const std::vector<std::string> expected = {
        "ZORVIK/DRALO Ver. 4.0, Simulating results",
        "",
        "Relative clock         1000  Absolute clock         1500",
        "",
        "Facility   Average    Number  Average   Seizing   Preempting",
        "         utilisation entries time/tran  transact. transaction",
        "     2         .457        12        7.250         1            0",
        "",
        "",
        "User chain  Total    Average   Current   Average  Maximum",
        "           entries time/trans contents  contents contents",
        "     1            4       3.500         2        .875         3",
        "",
        "",
    };
    EXPECT_EQ(Lines(), expected);

    // Pages follow the order of the sections, facilities before user chains.
    ASSERT_EQ(Pages().size(), 2u);
    const TResultTable& facilities = Pages()[0];
    ExpectShape(facilities, "Uredjaji", 6, 3, 500);
    EXPECT_EQ(facilities.Cells[0], (Row{"Uredjaj", "Prosecna iskoriscenost", "Broj ulazaka",
                                        "Prosecno zadrzavanje", "Brojac zauzimanja uredjaja",
                                        "Brojac prijempcija"}));
    EXPECT_EQ(facilities.Cells[1], Row(6));
    EXPECT_EQ(facilities.Cells[2], (Row{"2", "0.457", "12", "7.25", "1", "0"}));

    const TResultTable& chains = Pages()[1];
    ExpectShape(chains, "Korisnicki redovi", 6, 2);
    EXPECT_EQ(chains.Cells[0], (Row{"Korisnicki red", "Ukupno ulazaka", "Prosecno zadrzavanje",
                                    "Trenutni sadrzaj", "Prosecni sadrzaj", "Maksimalni sadrzaj"}));
    EXPECT_EQ(chains.Cells[1], (Row{"1", "4", "3.5", "2", "0.875", "3"}));
}

TEST_F(Report, SavevaluesListOnlyThoseNotZeroAndNeverNumberZero)
{
    // Number 0 holds a nonzero value, so its absence below comes from the numbering, not from the
    // test for zero.
    run.Store.Savevalues[0] = 9;
    run.Store.Savevalues[2] = -5;
    run.Store.Savevalues[10] = 7;
    // The last number in the table must be reached, which a loop stopping before Capacity would
    // miss.
    run.Store.Savevalues[500] = 1;
    WriteReport(run);
    const std::vector<std::string> expected = {
        "ZORVIK/DRALO Ver. 4.0, Simulating results",
        "",
        "Relative clock         1000  Absolute clock         1500",
        "",
        "SaveValues",
        "X$2 = -5",
        "X$10 = 7",
        "X$500 = 1",
        "",
        "",
    };
    EXPECT_EQ(Lines(), expected);
    // Savevalues, like block counts, have no grid.
    EXPECT_FALSE(run.ResultPages);
}

TEST_F(Report, EntityZeroIsNeverReported)
{
    // Slot 0 is filled for each kind the report covers. The report is still written, but only the
    // banner and clocks appear, and no page is made.
    AddBlock(0, 1, 1);
    run.Store.Storages[0] = std::make_unique<TStorage>();
    run.Store.Tables[0] = std::make_unique<TTableEntity>();
    run.Store.Queues[0] = std::make_unique<TQueueEntity>();
    run.Store.Facilities[0] = std::make_unique<TFacility>();
    run.Store.UserChains[0] = std::make_unique<TUserChain>();
    run.Store.Savevalues[0] = 4;
    WriteReport(run);
    const std::vector<std::string> expected = {
        "ZORVIK/DRALO Ver. 4.0, Simulating results",
        "",
        "Relative clock         1000  Absolute clock         1500",
        "",
    };
    EXPECT_EQ(Lines(), expected);
    EXPECT_FALSE(run.ResultPages);
}

TEST_F(Report, ALongValueIsWrittenInFullAndShiftsTheLine)
{
    AddBlock(1, 0, 12345678);
    // The number 1000 exceeds its width of 3 and both counts exceed theirs, so the three run
    // together without a space. The smallest int is written as a subtraction because 2147483648
    // does not fit an int.
    AddBlock(1000, 2147483647, -2147483647 - 1);
    WriteReport(run);
    // 12345678 has eight digits for a width of 7, so it follows the 0 of the current count
    // directly.
    EXPECT_EQ(Lines()[5], "   1         012345678");
    EXPECT_EQ(Lines()[6], "10002147483647-2147483648");
}

TEST_F(Report, SectionsAndTablesComeInReportOrderAndEveryReportingBatchAddsItsOwn)
{
    AddBlock(1, 0, 1);
    run.Store.Storages[4] = std::make_unique<TStorage>();
    // Table 3 is added before table 1, yet the report must list them by number.
    AddTabulatedTable(3);
    AddTabulatedTable(1);
    run.Store.Queues[2] = std::make_unique<TQueueEntity>();
    run.Store.Facilities[1] = std::make_unique<TFacility>();
    run.Store.UserChains[1] = std::make_unique<TUserChain>();
    run.Store.Savevalues[1] = 1;
    WriteReport(run);
    // The silent batch between the two reports must leave no lines and no pages, so everything
    // below is expected exactly twice.
    run.PrintReport = false;
    WriteReport(run);
    run.PrintReport = true;
    WriteReport(run);

    std::vector<std::string> titles;
    for (const TResultTable& table : Pages())
        titles.push_back(table.Title);
    // Both frequency tables have their own title, while the other kinds give one title each.
    // Blocks and savevalues are missing, as they have no grid.
    const std::vector<std::string> once = {"Skladista", "Tabela1", "Tabela3", "Redovi", "Uredjaji",
                                           "Korisnicki redovi"};
    std::vector<std::string> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(titles, twice);

    std::vector<std::string> headings;
    // rfind with position 0 tests whether the line starts with the heading, so the same word later
    // in a line does not count.
    for (const std::string& line : Lines())
        for (const char* heading : {"Relative clock", "Block counts", "Storage", "Table ", "Queue ",
                                    "Facility", "User chain", "SaveValues"})
            if (line.rfind(heading, 0) == 0)
                headings.push_back(heading);
    // "Table " is listed twice because each frequency table writes its own title line.
    const std::vector<std::string> batch = {"Relative clock", "Block counts", "Storage", "Table ",
                                            "Table ", "Queue ", "Facility", "User chain", "SaveValues"};
    std::vector<std::string> both = batch;
    both.insert(both.end(), batch.begin(), batch.end());
    EXPECT_EQ(headings, both);
}

TEST_F(Report, ResultTablesOfTheSameStateAreIdentical)
{
    AddTabulatedTable(1);
    run.Store.Queues[1] = std::make_unique<TQueueEntity>();
    WriteReport(run);
    WriteReport(run);
    const TResultPages& pages = Pages();
    // Two pages per report, so page i of the first matches page i + 2 of the second.
    ASSERT_EQ(pages.size(), 4u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(pages[i].Title, pages[i + 2].Title);
        EXPECT_EQ(pages[i].Cells, pages[i + 2].Cells);
        // Rows and Cols must agree with the real size of Cells, also for the frequency table,
        // which grew by its overflow row while it was being written.
        EXPECT_EQ(pages[i].Rows, static_cast<int>(pages[i].Cells.size()));
        for (const Row& row : pages[i].Cells)
            EXPECT_EQ(static_cast<int>(row.size()), pages[i].Cols);
    }
}

} // namespace
