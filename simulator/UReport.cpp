// UReport: the standard report of a batch, one writer per section, and the result tables.
#include "UReport.h"

#include "UReportFormat.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

// Turns the state a batch leaves in the run into two parallel outputs: fixed-width text lines
// appended to ReportLines, and tables of strings appended to ResultPages. WriteReport decides
// whether anything is written, then runs the section writers in a fixed order, each only when
// there is something to show from number 1 up. Apart from the block counts and savevalues, which
// go to the text alone, a section writes both forms from the same records. In the grids row 0
// holds the headers and row n belongs to entity n, or to class n of a frequency table. Lines and
// pages accumulate from batch to batch.
void TResultTable::SetSize(int cols, int rows)
{
    // Negative sizes become 0 first, because the casts below would turn -1 into a huge unsigned
    // count.
    Cols = std::max(cols, 0);
    Rows = std::max(rows, 0);
    Cells.resize(static_cast<size_t>(Rows));
    // Old rows are resized along with new ones, so each row has exactly Cols cells. Cells inside
    // both sizes keep their text, and new ones start empty.
    for (auto& row : Cells)
        row.resize(static_cast<size_t>(Cols));
}

std::string& TResultTable::Cell(int col, int row)
{
    // Writing past the edge enlarges the table, and the max keeps the other dimension from
    // shrinking: in a table of 4 columns and 2 rows, Cell(5, 1) gives 6 columns and still 2 rows.
    // Indices must be 0 or more. Growth can move the cells, so don't hold an earlier reference
    // across a call that may enlarge the table.
    if (col >= Cols || row >= Rows)
        SetSize(std::max(Cols, col + 1), std::max(Rows, row + 1));
    return Cells[static_cast<size_t>(row)][static_cast<size_t>(col)];
}

TResultPages& EnsureResultPages(TRunState& run)
{
    // Creation waits for the first table, so a null ResultPages still tells that the run has
    // produced none.
    if (!run.ResultPages)
        run.ResultPages = std::make_unique<TResultPages>();
    return *run.ResultPages;
}

double TableStandardDeviation(const TTableEntity& t)
{
    // Variance as the mean of the squares less the square of the mean, later scaled by n / (n -
    // 1). With 5 values, mean 11 and mean square 222.2, spread is 101.2, times 5/4 is 126.5, and
    // the root is 11.247.
    const double spread = t.MeanSquare - t.Mean * t.Mean;
    // One value makes the product 0, and equal values can leave spread at 0 or just below it
    // through rounding. The test keeps both away from the division and the root.
    if (spread * (t.Count - 1.0) > 0)
        return std::sqrt(t.Count / (t.Count - 1.0) * spread);
    return 0;
}

double QueuePercentZeros(const TQueueEntity& q)
{
    // Multiplying by 100.0 before dividing keeps the arithmetic in double: 2 of 8 entries give 25.
    return q.Entries >= 1 ? q.ZeroEntries * 100.0 / q.Entries : 0;
}

namespace {

// Entity 0 lives in the store but is never reported: the reports and the grids start at 1.
template <typename Record, typename Visit>
void ForEachRecord(const TRecordTable<Record>& table, Visit visit)
{
    // Capacity itself is a valid number. Unused slots are skipped, and the visitor gets the number
    // because it can't be told from a count of visits.
    for (std::int32_t n = 1; n <= table.Capacity; ++n)
        if (const Record* record = table[n].get())
            visit(n, *record);
}

template <typename Record>
std::int32_t HighestRecord(const TRecordTable<Record>& table)
{
    // The result serves both as a test for "nothing to report" (0) and as the size of a grid:
    // queues 1 and 3 give 3, whatever lies between.
    for (std::int32_t n = table.Capacity; n >= 1; --n)
        if (table[n])
            return n;
    return 0;
}

/// A new result table at the end of the run's pages, with its headers in row 0 and `rows` rows.
TResultTable& AddResultTable(TRunState& run, std::string title,
                             std::initializer_list<const char*> headers, int rows)
{
    // The reference points into the run's page list, so a writer finishes with its table before
    // the next one is added.
    TResultTable& table = EnsureResultPages(run).emplace_back();
    table.Title = std::move(title);
    const int cols = static_cast<int>(headers.size());
    table.SetSize(cols, rows);
    const int hostWidth = run.Host ? run.Host->HostWidth() : 0;
    // An equal share of the host's width less 3: 800 over 8 columns gives 97. The header list must
    // not be empty, since its size is the divisor.
    table.ColWidth = hostWidth / cols - 3;
    int col = 0;
    for (const char* header : headers)
        table.Cell(col++, 0) = header;
    return table;
}

std::string Whole(std::int64_t n) { return std::to_string(n); }

/// Fills row `row` of a grid from column 0 on.
void SetRow(TResultTable& grid, int row, std::initializer_list<std::string> cells)
{
    // A list shorter than the table leaves the remaining cells as they were, which the overflow
    // row relies on.
    int col = 0;
    for (const std::string& cell : cells)
        grid.Cell(col++, row) = cell;
}

void WriteBanner(TRunState& run, TMSLst& out)
{
    // The flag belongs to the run, so later batches start directly with their clocks.
    if (run.BannerWritten)
        return;
    run.BannerWritten = true;
    out.WriteLn("ZORVIK/DRALO Ver. 4.0, Simulating results");
    out.WriteLn();
}

void WriteClocks(const TRunState& run, TMSLst& out)
{
    out.WriteLn("Relative clock" + Field(run.RelativeClock, 12) + "  Absolute clock"
                + Field(run.AbsoluteClock, 12));
}

void WriteBlockCounts(const TEntityStore& store, TMSLst& out)
{
    out.WriteLn("Block counts");
    out.WriteLn("Block Current Total");
    ForEachRecord(store.Blocks, [&](std::int32_t b, const TBlock& block) {
        // Field gives one character more than its width, so 3, 9 and 7 make columns of 4, 10 and
        // 8. A number longer than its width is written whole, without a space before it, and
        // shifts the rest of the line.
        out.WriteLn(Field(b, 3) + Field(block.CurrentCount, 9) + Field(block.TotalCount, 7));
    });
    out.WriteLn();
}

void WriteStorages(TRunState& run, TMSLst& out)
{
    const auto& storages = run.Store.Storages;
    out.WriteLn("Storage Capacity  Average   Average   Entries  Average  Current  Maximum");
    out.WriteLn("                 Contents Utilisation         Time/tran Contents Contents");
    ForEachRecord(storages, [&](std::int32_t s, const TStorage& st) {
        out.WriteLn(Field(s, 5) + Field(st.Capacity, 11) + FieldF(st.AverageContents(), 9)
                    + FieldF(st.Utilisation(), 12) + Field(st.Entries, 8) + FieldF(st.AverageTime(), 10)
                    + Field(st.Contents, 9) + Field(st.MaxContents, 9));
    });
    out.WriteLn();

    // One row per number up to the highest, plus the headers: storage 4 alone gives 5 rows, with
    // rows 1 to 3 empty.
    TResultTable& grid = AddResultTable(run, "Skladista",
        {"Skladiste", "Kapacitet", "Prosecni sadrzaj", "Prosecna iskoriscenost", "Broj ulazaka",
         "Prosecno zadrzavanje", "Trenutni sadrzaj", "Maksimalni sadrzaj"},
        HighestRecord(storages) + 1);
    // Reals have two decimals in this grid, while queues, facilities and user chains use three.
    ForEachRecord(storages, [&](std::int32_t s, const TStorage& st) {
        SetRow(grid, s, {
            Whole(s), Whole(st.Capacity), FormatGridReal(st.AverageContents(), 2),
            FormatGridReal(st.Utilisation(), 2), Whole(st.Entries), FormatGridReal(st.AverageTime(), 2),
            Whole(st.Contents), Whole(st.MaxContents)});
    });
}

void WriteTable(TRunState& run, TMSLst& out, std::int32_t number, const TTableEntity& t)
{
    const double sd = TableStandardDeviation(t);
    out.WriteLn("Table" + Field(number, 5));
    // A table's classes run from 1 to ClassCount + 1; preparation keeps ClassCount below 100.
    const int classes = std::clamp(t.ClassCount + 1, 0, kTableClasses);
    // The initial size covers the headers and the ordinary classes only: ClassCount 3 gives 4
    // rows, 0 to 3. The overflow row is added below if it is needed.
    TResultTable& grid = AddResultTable(run, "Tabela" + Whole(number),
        {"Gornja granica", "Frekvencija", "Procenat od ukupnog broja", "Kumulativni procenat",
         "Kumulativni ostatak", "Multiple of mean", "Odstupanje od sr.vr."},
        std::max(classes, 1));

    out.WriteLn("Entries in table  Mean argument Standard deviation  Sum of arguments");
    out.WriteLn(Field(t.Count, 16) + FieldF(t.Mean, 15) + FieldF(sd, 19) + FieldF(t.Sum, 18));
    out.WriteLn();
    out.WriteLn("   Upper Observed  Percent  Cumulative Cumulative Multiple Deviation");
    out.WriteLn("   limit frequency of total percentage remaninder  of mean from mean");

    double cumulative = 0;
    for (int j = 1; j <= classes; ++j) {
        const TTableClass& c = t.Classes[static_cast<size_t>(j)];
        double percent = 0, cumulativePercent = 0, remainder = 0, multiple = 0, deviation = 0;
        // An empty table skips the divisions and shows zeros beside its limits.
        if (t.Count >= 1) {
            percent = c.Frequency / static_cast<double>(t.Count) * 100;
            // The class is added before its percentages are taken. With frequencies 2 and 1 out of
            // 5, the second class shows 60 cumulative and 40 remaining.
            cumulative += c.Frequency;
            cumulativePercent = cumulative / t.Count * 100;
            remainder = (t.Count - cumulative) / t.Count * 100;
            // A mean of 0 or below shows 0 here, not a ratio.
            multiple = t.Mean > 0 ? c.UpperLimit / t.Mean : 0;
            deviation = sd > 0 ? (c.UpperLimit - t.Mean) / sd : 0;
        }
        // Ordinary classes are listed even when empty; the last one, ClassCount + 1, appears only
        // when something fell into it.
        if (j <= t.ClassCount) {
            out.WriteLn(Field(c.UpperLimit, 8) + Field(c.Frequency, 10) + FieldF(percent, 9)
                        + FieldF(cumulativePercent, 11) + FieldF(remainder, 11)
                        + FieldF(multiple, 9) + FieldF(deviation, 9));
            SetRow(grid, j, {
                Whole(c.UpperLimit), Whole(c.Frequency), FormatGridReal(percent, 2),
                FormatGridReal(cumulativePercent, 2), FormatGridReal(remainder, 2),
                FormatGridReal(multiple, 2), FormatGridReal(deviation, 2)});
        } else if (c.Frequency > 0) {
            // Adds the row for the overflow class. Its last three cells stay empty, as it has no
            // upper limit to compare with the mean.
            grid.SetSize(grid.Cols, j + 1);
            out.WriteLn("Overflow" + Field(c.Frequency, 10) + FieldF(percent, 9)
                        + FieldF(cumulativePercent, 11));
            SetRow(grid, j, {"Overflow", Whole(c.Frequency), FormatGridReal(percent, 2),
                             FormatGridReal(cumulativePercent, 2)});
            out.WriteLn("Average value of overflow" + FieldF(t.OverflowSum / c.Frequency, 11));
        }
    }
    out.WriteLn();
}

// Each frequency table gets a page of its own, titled with its number, where the other kinds share
// one page per section.
void WriteTables(TRunState& run, TMSLst& out)
{
    ForEachRecord(run.Store.Tables, [&](std::int32_t t, const TTableEntity& table) {
        WriteTable(run, out, t, table);
    });
    out.WriteLn();
}

void WriteQueues(TRunState& run, TMSLst& out)
{
    const auto& queues = run.Store.Queues;
    out.WriteLn();
    out.WriteLn("Queue Maximum  Average   Total    Zero  Percent   Average   Current");
    out.WriteLn("      contents contents entries entries   zeros  time/trans contents");
    ForEachRecord(queues, [&](std::int32_t n, const TQueueEntity& q) {
        out.WriteLn(Field(n, 5) + Field(q.MaxContents, 8) + FieldF(q.AverageContents(), 10)
                    + Field(q.Entries, 7) + Field(q.ZeroEntries, 8) + FieldF(QueuePercentZeros(q), 8)
                    + FieldF(q.AverageTime(), 11) + Field(q.Contents, 10));
    });
    out.WriteLn();

    TResultTable& grid = AddResultTable(run, "Redovi",
        {"Red", "Maksimalni sadrzaj", "Prosecni sadrzaj", "Ukupno ulazaka",
         "Broj ulazaka bez zadrzavanja", "Procenat ul. baz zadrzavanja", "Prosecno zadrzavanje",
         "Trenutni sadrzaj"},
        HighestRecord(queues) + 1);
    // A number without a queue keeps its empty row here, although the text above has no line for
    // it.
    ForEachRecord(queues, [&](std::int32_t n, const TQueueEntity& q) {
        SetRow(grid, n, {
            Whole(n), Whole(q.MaxContents), FormatGridReal(q.AverageContents(), 3), Whole(q.Entries),
            Whole(q.ZeroEntries), FormatGridReal(QueuePercentZeros(q), 3),
            FormatGridReal(q.AverageTime(), 3), Whole(q.Contents)});
    });
}

void WriteFacilities(TRunState& run, TMSLst& out)
{
    const auto& facilities = run.Store.Facilities;
    out.WriteLn();
    out.WriteLn("Facility   Average    Number  Average   Seizing   Preempting");
    out.WriteLn("         utilisation entries time/tran  transact. transaction");
    ForEachRecord(facilities, [&](std::int32_t n, const TFacility& f) {
        out.WriteLn(Field(n, 5) + FieldF(f.Utilisation(), 12) + Field(f.Entries, 9)
                    + FieldF(f.AverageTime(), 12) + Field(f.Seizers, 9) + Field(f.Preempted, 12));
    });
    out.WriteLn();

    TResultTable& grid = AddResultTable(run, "Uredjaji",
        {"Uredjaj", "Prosecna iskoriscenost", "Broj ulazaka", "Prosecno zadrzavanje",
         "Brojac zauzimanja uredjaja", "Brojac prijempcija"},
        HighestRecord(facilities) + 1);
    ForEachRecord(facilities, [&](std::int32_t n, const TFacility& f) {
        SetRow(grid, n, {
            Whole(n), FormatGridReal(f.Utilisation(), 3), Whole(f.Entries),
            FormatGridReal(f.AverageTime(), 3), Whole(f.Seizers), Whole(f.Preempted)});
    });
}

void WriteUserChains(TRunState& run, TMSLst& out)
{
    const auto& chains = run.Store.UserChains;
    out.WriteLn();
    out.WriteLn("User chain  Total    Average   Current   Average  Maximum");
    out.WriteLn("           entries time/trans contents  contents contents");
    ForEachRecord(chains, [&](std::int32_t n, const TUserChain& c) {
        out.WriteLn(Field(n, 5) + Field(c.Entries, 12) + FieldF(c.AverageTime(), 11)
                    + Field(c.Contents, 9) + FieldF(c.AverageContents(), 11) + Field(c.MaxContents, 9));
    });
    out.WriteLn();

    // Headers and cells match by position alone, so a changed column must be changed in this list,
    // in SetRow below and in the text line above.
    TResultTable& grid = AddResultTable(run, "Korisnicki redovi",
        {"Korisnicki red", "Ukupno ulazaka", "Prosecno zadrzavanje", "Trenutni sadrzaj",
         "Prosecni sadrzaj", "Maksimalni sadrzaj"},
        HighestRecord(chains) + 1);
    ForEachRecord(chains, [&](std::int32_t n, const TUserChain& c) {
        SetRow(grid, n, {
            Whole(n), Whole(c.Entries), FormatGridReal(c.AverageTime(), 3), Whole(c.Contents),
            FormatGridReal(c.AverageContents(), 3), Whole(c.MaxContents)});
    });
}

bool AnySavevalueSet(const TEntityTable<std::int32_t>& savevalues)
{
    // Savevalues are plain numbers with no empty slot to test, so 0 counts as not set.
    for (std::int32_t n = 1; n <= savevalues.Capacity; ++n)
        if (savevalues[n] != 0)
            return true;
    return false;
}

void WriteSavevalues(const TEntityTable<std::int32_t>& savevalues, TMSLst& out)
{
    out.WriteLn();
    out.WriteLn("SaveValues");
    for (std::int32_t n = 1; n <= savevalues.Capacity; ++n)
        if (savevalues[n] != 0)
            out.WriteLn("X$" + Whole(n) + " = " + Whole(savevalues[n]));
    out.WriteLn();
}

} // namespace

bool WriteReport(TRunState& run)
{
    // Leaves before lines, pages or the banner flag are touched, so the banner still waits for the
    // first batch that reports.
    if (run.Stopped || !run.PrintReport)
        return false;
    if (!run.ReportLines)
        run.ReportLines = std::make_unique<TMSLst>();
    TMSLst& out = *run.ReportLines;
    const TEntityStore& store = run.Store;

    WriteBanner(run, out);
    WriteClocks(run, out);
    // HighestRecord ignores entity 0, so a store holding nothing else yields just the clocks,
    // after the banner if that is due.
    if (HighestRecord(store.Blocks) > 0)
        WriteBlockCounts(store, out);
    if (HighestRecord(store.Storages) > 0)
        WriteStorages(run, out);
    if (HighestRecord(store.Tables) > 0)
        WriteTables(run, out);
    if (HighestRecord(store.Queues) > 0)
        WriteQueues(run, out);
    if (HighestRecord(store.Facilities) > 0)
        WriteFacilities(run, out);
    if (HighestRecord(store.UserChains) > 0)
        WriteUserChains(run, out);
    if (AnySavevalueSet(store.Savevalues))
        WriteSavevalues(store.Savevalues, out);
    return true;
}
