// UExperiment: the summary of the replications, means, deviations and Student's intervals.
#include "UExperiment.h"

#include "UReportFormat.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <numbers>
#include <set>

// {====== Student's t

namespace {

/// P(|T| <= t) for Student's t with whole degrees of freedom df, by the finite series in the angle
/// theta = atan(t / sqrt(df)) that the distribution has for whole df.
double CentralProbability(double t, int df)
{
    // Maps t from 0 upwards to an angle from 0 towards pi/2, so the probability rises with t,
    // which the bisection in StudentQuantile depends on.
    const double theta = std::atan(t / std::sqrt(static_cast<double>(df)));
    const double s = std::sin(theta);
    const double c2 = std::cos(theta) * std::cos(theta);
    // the terms shrink by about c2 each: once one no longer shows in the sum, the rest do not either
    auto series = [&](double term, int from) {
        double sum = term;
        // Each round multiplies the previous term by c2 (k - 1) / k. For df = 4 it runs once, with
        // k = 2, and the sum is 1 + c2 / 2; for df = 2 and df = 3 it does not run, and the sum is
        // the first term.
        for (int k = from; k <= df - 2; k += 2) {
            term *= c2 * (k - 1) / k;
            sum += term;
            if (term < sum * 1e-18)
                break;
        }
        return sum;
    };
    // Even df needs no angle term: df = 2 gives just sin(theta).
    if (df % 2 == 0)
        return s * series(1, 2);
    // df = 1 has no series part at all, while the formula below would still add its first term.
    // For t = 1 theta is pi/4, and the probability 0.5.
    if (df == 1)
        return 2 * theta / std::numbers::pi;
    return 2 / std::numbers::pi * (theta + s * series(std::cos(theta), 3));
}

}  // namespace

// Finds the quantile by bracketing and bisection on CentralProbability, which covers both tails at
// once and takes t from 0 up.
double StudentQuantile(double p, int df)
{
    // Written as a negated condition so that a p that is not a number is caught too.
    if (df < 1 || !(p > 0 && p < 1))
        return std::nan("");
    // The distribution is symmetric about 0, so the lower half mirrors the upper one. The call
    // goes one level deep, as 1 - p is no longer below 0.5.
    if (p < 0.5)
        return -StudentQuantile(1 - p, df);
    // Leaves the same tail on both sides: p = 0.975 asks for a central probability of 0.95.
    const double target = 2 * p - 1;   // P(|T| <= t)
    double low = 0, high = 1;
    // Doubles the upper end until it encloses the quantile. For df = 1 and p = 0.975, where t is
    // about 12.7, it stops at 16. The limit of 1e300 ends the search if rounding keeps the target
    // out of reach.
    while (CentralProbability(high, df) < target && high < 1e300)
        high *= 2;
    // halving until the two ends are neighbouring doubles: the quantile to the last bit the
    // probability can tell apart
    for (int i = 0; i < 2000; ++i) {
        const double mid = low + (high - low) / 2;
        // No double is left between the ends, so further halving would change nothing. Even p =
        // 0.5, where high shrinks towards 0, gets here well within the 2000 rounds.
        if (mid <= low || mid >= high)
            break;
        (CentralProbability(mid, df) < target ? low : high) = mid;
    }
    // The upper end is the one whose probability reaches the target.
    return high;
}

// }======

// {====== the summary

TExperimentSummary Summarize(const std::string& modelName, std::vector<TReplicationResult> results)
{
    // Sorts the function's own copy. Later steps rely on the order: the lists of errors and
    // unfinished runs come out ascending, and a tie for the most draws goes to the lowest number.
    std::sort(results.begin(), results.end(),
              [](const TReplicationResult& a, const TReplicationResult& b) { return a.Number < b.Number; });
    TExperimentSummary summary;
    summary.ModelName = modelName;
    summary.Replications = static_cast<int>(results.size());

    std::set<TFigureKey> savevalues;   // a savevalue missing from a report was 0 there
    for (const TReplicationResult& r : results) {
        summary.HighestReplication = std::max(summary.HighestReplication, r.Number);
        // A stopped replication is listed and counts towards HighestReplication, but its draws and
        // figures are passed over.
        if (!r.Finished) {
            summary.NotFinished.push_back(r.Number);
            continue;
        }
        // Stands before the error check on purpose: a run that ended with an error still used its
        // streams, so its draws matter for the overlap warnings.
        if (!r.DrawsCounted)
            summary.DrawsCounted = false;
        if (r.MostDraws > summary.MostDraws) {
            summary.MostDraws = r.MostDraws;
            summary.MostDrawsGenerator = r.MostDrawsGenerator;
            summary.MostDrawsReplication = r.Number;
        }
        if (r.ErrorNumber != 0) {
            summary.Errors.emplace_back(r.Number, r.ErrorNumber);
            continue;
        }
        ++summary.Completed;
        // Collects the savevalues, with their report number, that were not 0 in at least one
        // completed replication.
        for (const TFigure& f : r.Figures)
            if (f.Key.Section == TSection::Savevalues)
                savevalues.insert(f.Key);
    }

    // every figure's values in the order of the replications, so that the sums come out the same
    // whichever worker ran which replication
    std::map<TFigureKey, std::vector<double>> values;
    // A second pass is needed because the set of savevalues is complete only after all
    // replications have been seen.
    for (const TReplicationResult& r : results) {
        if (!r.Finished || r.ErrorNumber != 0)
            continue;
        // Begins with the savevalues expected of this replication and loses those it has; the rest
        // are entered as 0. With X$5 at 10, absent and 20, the mean is 30 / 3 = 10, not 15 from
        // two values. Reports that the replication never wrote are left out, as nothing is known
        // of a savevalue there.
        std::set<TFigureKey> missing;
        for (const TFigureKey& key : savevalues)
            if (key.Report <= r.Reports)
                missing.insert(key);
        for (const TFigure& f : r.Figures) {
            values[f.Key].push_back(f.Value);
            missing.erase(f.Key);
        }
        for (const TFigureKey& key : missing)
            values[key].push_back(0);
    }

    // Quantiles by degrees of freedom, since rows with the same count share one and each takes a
    // full bisection.
    std::map<int, double> quantiles;
    // The map's order is that of operator< on the keys, which puts the rows into the report's
    // order. A key exists only with a value, so Count is at least 1 and the division for the mean
    // is sound.
    for (const auto& [key, xs] : values) {
        TSummaryRow row;
        row.Key = key;
        row.Count = static_cast<int>(xs.size());
        double sum = 0;
        for (double x : xs)
            sum += x;
        row.Mean = sum / row.Count;
        // One value gives no estimate of the spread: the deviation stays 0, and no interval is
        // set.
        if (row.Count >= 2) {
            double squares = 0;
            for (double x : xs)
                squares += (x - row.Mean) * (x - row.Mean);
            row.StdDev = std::sqrt(squares / (row.Count - 1));
            auto [at, fresh] = quantiles.try_emplace(row.Count - 1, 0.0);
            // 0.975 leaves 2.5 % in each tail, which makes the interval a two-sided 95 %.
            if (fresh)
                at->second = StudentQuantile(0.975, row.Count - 1);
            // For the values 1, 2, 3 the mean is 2 and the deviation 1; t for 2 degrees of freedom
            // is about 4.303, so half is 4.303 / 1.732 = 2.484 and the interval runs from -0.484
            // to 4.484.
            const double half = at->second * row.StdDev / std::sqrt(static_cast<double>(row.Count));
            row.HasInterval = true;
            row.Low = row.Mean - half;
            row.High = row.Mean + half;
        }
        summary.Rows.push_back(row);
    }
    return summary;
}

// }======

// {====== the text

namespace {

// Separates the parts with commas; an empty list reads "none", so the line on errors is never left
// blank.
std::string Joined(const std::vector<std::string>& parts)
{
    std::string text;
    for (const std::string& p : parts)
        text += (text.empty() ? "" : ", ") + p;
    return text.empty() ? "none" : text;
}

/// The entity column's heading in each section.
const char* EntityHeading(TSection section)
{
    switch (section) {
    case TSection::Clocks: return "";
    case TSection::Storages: return "Storage";
    case TSection::Tables: return "Table";
    case TSection::Queues: return "Queue";
    case TSection::Facilities: return "Facility";
    case TSection::UserChains: return "User chain";
    case TSection::Savevalues: return "SaveValue";
    }
    return "";
}

// Pads but never cuts: a text longer than the width pushes the rest of its line to the right.
std::string LeftAligned(std::string text, size_t width)
{
    if (text.size() < width)
        text.append(width - text.size(), ' ');
    return text;
}

void Line(std::string& out, const std::string& text) { out += text + "\r\n"; }

}  // namespace

std::string SummaryText(const TExperimentSummary& summary)
{
    std::string out;
    Line(out, "Experiment: " + summary.ModelName + ", " + std::to_string(summary.Replications) +
                  (summary.Replications == 1 ? " replication" : " replications"));
    Line(out, "Completed: " + std::to_string(summary.Completed));
    std::vector<std::string> errors, notFinished;
    for (const auto& [number, error] : summary.Errors)
        errors.push_back(std::to_string(number) + " (error " + std::to_string(error) + ")");
    for (int number : summary.NotFinished)
        notFinished.push_back(std::to_string(number));
    Line(out, "Stopped with an error: " + Joined(errors));
    if (!notFinished.empty())
        Line(out, "Not run to the end: " + Joined(notFinished));
    Line(out, "Random streams: replication k starts every generator (k - 1) x " + std::to_string(kStride) +
                  " draws along its own stream");
    // The replication number stays 0 when no draws were recorded, and then there is no generator
    // to name.
    if (summary.MostDrawsReplication > 0)
        Line(out, "Most draws of one generator in one replication: " + std::to_string(summary.MostDraws) + " (" +
                      summary.MostDrawsGenerator + ", replication " + std::to_string(summary.MostDrawsReplication) + ")");
    // Each of the three checks below can clear it, and more than one warning may appear; the
    // reassuring line is printed when none did.
    bool apart = true;
    // 2^28 / 2^18 = 1024 replications fit into one period, so replication 1025 would start where
    // replication 1 did.
    if (summary.HighestReplication > kDisjointReplications) {
        apart = false;
        Line(out, "WARNING: the streams hold " + std::to_string(kDisjointReplications) +
                      " replications apart; replications above that repeat parts of the streams of earlier ones,");
        Line(out, "         and their results are not independent of those");
    }
    // Exactly kStride draws still fit, as the next replication begins right after them.
    if (summary.MostDraws > kStride) {
        apart = false;
        Line(out, "WARNING: a replication drew more than " + std::to_string(kStride) +
                      " numbers from one generator; it ran on into the streams of the next replication,");
        Line(out, "         and the results of neighbouring replications are not independent");
    }
    if (!summary.DrawsCounted) {
        apart = false;
        Line(out, "WARNING: the draws of a generator could not be followed; the streams may overlap");
    }
    if (apart)
        Line(out, "The replications' streams do not overlap.");
    Line(out, "Mean, standard deviation and 95 % confidence interval of the mean (Student's t, n - 1 degrees of freedom)");

    // Report numbers start at 1, so 0 makes the first row print a report heading.
    int report = 0;
    TSection section{};
    bool inSection = false;
    for (const TSummaryRow& row : summary.Rows) {
        if (row.Key.Report != report) {
            report = row.Key.Report;
            // Forces a new section heading under the new report even if its first section is the
            // one the last report ended with.
            inSection = false;
            Line(out, "");
            Line(out, "Report " + std::to_string(report));
        }
        if (!inSection || row.Key.Section != section) {
            section = row.Key.Section;
            inSection = true;
            Line(out, "");
            Line(out, SectionTitle(section));
            // The widths 11, 20, 5 and four times 12 must match those of the rows below, or the
            // headings no longer stand over their columns.
            Line(out, LeftAligned(EntityHeading(section), 11) + LeftAligned("Statistic", 20) + PadLeft("n", 5) +
                          PadLeft("Mean", 12) + PadLeft("Std. dev.", 12) + PadLeft("95 % from", 12) +
                          PadLeft("95 % to", 12));
        }
        std::string entity = section == TSection::Clocks ? "" : section == TSection::Savevalues
                                 ? "X$" + std::to_string(row.Key.Entity) : std::to_string(row.Key.Entity);
        // The entity is set right in 5 places and then filled to 11, which leaves a gap before the
        // statistic. Clock rows have no entity and keep the blanks.
        std::string text = LeftAligned(PadLeft(entity, 5), 11) + LeftAligned(StatisticTitle(row.Key.Statistic), 20) +
                           Field(row.Count, 5) + FieldF(row.Mean, 12) + FieldF(row.StdDev, 12);
        // Dashes hold the two columns, so that a missing interval is not taken for one of zero
        // width.
        if (row.HasInterval)
            text += FieldF(row.Low, 12) + FieldF(row.High, 12);
        else
            text += PadLeft("-", 12) + PadLeft("-", 12);
        Line(out, text);
    }
    return out;
}

// }======

// {====== the result table

const char* StatisticName(TStatistic statistic)
{
    switch (statistic) {
    case TStatistic::RelativeClock: return "Relativni sat";
    case TStatistic::AbsoluteClock: return "Apsolutni sat";
    case TStatistic::AverageContents: return "Prosecni sadrzaj";
    case TStatistic::Utilisation: return "Prosecna iskoriscenost";
    case TStatistic::AverageTime: return "Prosecno zadrzavanje";
    case TStatistic::Mean: return "Srednja vrednost argumenta";
    case TStatistic::StandardDeviation: return "Standardna devijacija argumenta";
    case TStatistic::MaxContents: return "Maksimalni sadrzaj";
    case TStatistic::ZeroEntries: return "Broj ulazaka bez zadrzavanja";
    case TStatistic::PercentZeros: return "Procenat ulazaka bez zadrzavanja";
    case TStatistic::Entries: return "Broj ulazaka";
    case TStatistic::Value: return "Vrednost na kraju";
    }
    return "";
}

namespace {

std::string EntityName(const TFigureKey& key)
{
    const std::string n = std::to_string(key.Entity);
    switch (key.Section) {
    case TSection::Clocks: return "Sat";
    case TSection::Storages: return "Skladiste " + n;
    case TSection::Tables: return "Tabela " + n;
    case TSection::Queues: return "Red " + n;
    case TSection::Facilities: return "Uredjaj " + n;
    case TSection::UserChains: return "Korisnicki red " + n;
    case TSection::Savevalues: return "X$" + n;
    }
    return n;
}

}  // namespace

TResultTable SummaryTable(const TExperimentSummary& summary, int hostWidth)
{
    TResultTable table;
    table.Title = kExperimentTableTitle;
    const char* const headers[] = {"Entitet", "Statistika", "Broj replikacija", "Srednja vrednost",
                                   "Standardna devijacija", "95% interval od", "95% interval do"};
    constexpr int kCols = static_cast<int>(std::size(headers));
    // One row more than the summary has, as row 0 takes the headings; cells are addressed by
    // column first, then row.
    table.SetSize(kCols, static_cast<int>(summary.Rows.size()) + 1);
    // A host width of 800 gives 800 / 7 = 114 in whole numbers, less 3, so 111.
    table.ColWidth = hostWidth / kCols - 3;
    for (int c = 0; c < kCols; ++c)
        table.Cell(c, 0) = headers[c];
    // Rows are sorted by report first, so the last one has the highest number. With a single
    // report its number is left out of the entity names.
    const bool reports = !summary.Rows.empty() && summary.Rows.back().Key.Report > 1;
    int r = 1;
    for (const TSummaryRow& row : summary.Rows) {
        std::string entity = EntityName(row.Key);
        if (reports)
            entity += " (izvestaj " + std::to_string(row.Key.Report) + ")";
        table.Cell(0, r) = entity;
        table.Cell(1, r) = StatisticName(row.Key.Statistic);
        table.Cell(2, r) = std::to_string(row.Count);
        table.Cell(3, r) = FormatGridReal(row.Mean, 3);
        table.Cell(4, r) = FormatGridReal(row.StdDev, 3);
        // Without an interval, the last two cells get no text, where SummaryText prints dashes.
        if (row.HasInterval) {
            table.Cell(5, r) = FormatGridReal(row.Low, 3);
            table.Cell(6, r) = FormatGridReal(row.High, 3);
        }
        ++r;
    }
    return table;
}

// }======
