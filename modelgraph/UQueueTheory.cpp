// Queueing theory beside the report: the formulas, the reading of a model's arrival and service
// times, and the recognition of the textbook systems in its graph.
#include "UQueueTheory.h"

#include "USimulator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>

// This text is printed at the end of each report and repeats the limits coded in LooksExponential:
// 0.999, 3% or 0.01, 3% and 10%. Change the two together, or the report will describe a rule that
// is not applied.
const char* const kExponentialRule =
    "Eksponencijalnom se smatra neprekidna FUNCTION od RN cije tacke (sve ispod u = 0.999) leze na -ln(1-u) "
    "s odstupanjem do 3% (ili 0.01), i cija izlomljena linija ima srednju vrednost u 3% od 1 i kvadrat "
    "koeficijenta varijacije u 10% od 1; funkcija s manje tacaka koja to ne ispunjava je opsta raspodela.";

namespace {
// Marks figures without a finite value. Fixed prints it as a word, and Figure computes no
// difference against it.
constexpr double kInfinity = std::numeric_limits<double>::infinity();
}

// Probability that an arrival finds all c servers busy and is lost, for offered load a. It climbs
// from 0 servers, where everything is lost, to c, which avoids the factorials and large powers of
// the direct formula. For c = 2 and a = 1, b goes 1, then 1 / (1 + 1) = 0.5, then 0.5 / (2 + 0.5)
// = 0.2.
double ErlangB(int c, double a)
{
    if (c < 0 || a < 0)
        return 0;
    double b = 1;
    for (int k = 1; k <= c; ++k)
        b = a * b / (k + a * b);
    return b;
}

// Probability that an arrival has to wait when nobody is turned away, derived from ErlangB. For c
// = 2 and a = 1, b is 0.2 and rho 0.5, which gives 0.2 / (1 - 0.5 * 0.8) = 1/3. With no servers,
// or a load the servers cannot carry, everyone waits and the result is 1.
double ErlangC(int c, double a)
{
    if (c <= 0)
        return 1;
    if (a >= c)
        return 1;
    const double b = ErlangB(c, a);
    const double rho = a / c;
    return b / (1 - rho * (1 - b));
}

// Mean number waiting at one server with Poisson arrivals; the service enters only through its
// mean and variance. With lambda 0.1 and mean 5, rho is 0.5: a variance of 25 (exponential) gives
// 0.01 * 50 / 1 = 0.5, and a variance of 0 (constant service) gives half of that, 0.25.
double PollaczekKhinchineLq(double lambda, double serviceMean, double serviceVariance)
{
    const double rho = lambda * serviceMean;
    if (rho >= 1)
        return kInfinity;
    return lambda * lambda * (serviceVariance + serviceMean * serviceMean) / (2 * (1 - rho));
}

// Solves sigma = exp(-x (1 - sigma)) for the root below 1; sigma is the probability that an
// arrival has to wait in D/M/1. The value 1 also satisfies the equation, and for x <= 1 there is
// no smaller root, so that case returns at once.
double DM1Sigma(double interval, double serviceRate)
{
    const double x = serviceRate * interval;   // 1 / rho
    if (x <= 1)
        return 1;
    double sigma = 0.5;
    // Repeated substitution from 0.5 moves steadily to the smaller root. For x = 2 it goes 0.5,
    // 0.368, 0.282 and on to about 0.203. Close to x = 1 the steps shrink very slowly, so after
    // 200 rounds the last estimate is returned as it is.
    for (int i = 0; i < 200; ++i) {
        double next = std::exp(-x * (1 - sigma));
        if (std::fabs(next - sigma) < 1e-14) {
            sigma = next;
            break;
        }
        sigma = next;
    }
    return sigma;
}

// Chooses the formula from the kinds of times and the number of servers. Both means must be
// positive, because they are divided by; Recognise rejects other values before it calls this. The
// caller must also pass only combinations covered by a branch, since the kinds are not checked
// again here.
TQueueFigures QueueFigures(TTime arrivals, double interArrival, TTime service, double serviceMean,
                           double serviceVariance, int servers, bool loss)
{
    TQueueFigures f;
    const double lambda = 1 / interArrival;
    const double a = lambda * serviceMean;
    const int c = std::max(servers, 1);
    // This comes before the stability test because a loss system settles at any load: the excess
    // is turned away instead of queueing. Only the accepted share keeps the servers busy, so 2
    // servers with load 1 lose 0.2 and are used 1 * 0.8 / 2 = 0.4.
    if (loss) {
        // insensitive to the service's distribution
        f.WaitProbability = ErlangB(c, a);
        f.Utilisation = a * (1 - f.WaitProbability) / c;
        return f;
    }
    f.Utilisation = a / c;
    // Returning here keeps the formulas below from dividing by 1 - rho when that is zero or
    // negative.
    if (f.Utilisation >= 1) {
        f.Stable = false;
        f.MeanQueue = f.MeanWait = kInfinity;
        f.WaitProbability = 1;
        return f;
    }
    // This branch looks at neither the service kind nor the number of servers, so it holds only
    // for exponential service at one server, the one case with constant arrivals that Recognise
    // lets through. An interval of 10 and a service of 5 give sigma 0.203, a mean wait of about
    // 1.28 and a mean queue of about 0.128.
    if (arrivals == TTime::Deterministic) {   // D/M/1
        const double sigma = DM1Sigma(interArrival, 1 / serviceMean);
        f.WaitProbability = sigma;
        f.MeanWait = sigma * serviceMean / (1 - sigma);
        f.MeanQueue = lambda * f.MeanWait;
        return f;
    }
    if (c == 1) {   // M/G/1, with M/M/1 and M/D/1 as its cases
        // For exponential service the variance is the square of the mean, whatever variance was
        // passed in.
        const double variance = service == TTime::Markov ? serviceMean * serviceMean : serviceVariance;
        f.MeanQueue = PollaczekKhinchineLq(lambda, serviceMean, variance);
        // Little's law: the mean number waiting divided by the arrival rate is the mean wait.
        f.MeanWait = f.MeanQueue / lambda;
        // Poisson arrivals see the server as it is on average over time, so the share that waits
        // equals the share of time it is busy.
        f.WaitProbability = f.Utilisation;
        return f;
    }
    // M/M/c
    f.WaitProbability = ErlangC(c, a);
    // Valid for exponential service only; Recognise refuses several servers with any other service
    // unless arrivals are lost. For 2 servers and load 1 the queue is 1/3 * 0.5 / 0.5 = 1/3.
    f.MeanQueue = f.WaitProbability * f.Utilisation / (1 - f.Utilisation);
    f.MeanWait = f.MeanQueue / lambda;
    return f;
}

namespace {

std::string Fixed(double v, int digits = 3)
{
    if (std::isinf(v))
        return "beskonacno";
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", digits, v);
    return text;
}

const TStatement* FunctionStatement(const TAssembledModel& model, int number)
{
    const TStatement* found = nullptr;
    for (const TStatement& st : model.Statements) {
        // The scan stops at a START only once a definition has been found. Several definitions
        // ahead of the first START resolve to the last of them, and a function defined only after
        // the first START is still found.
        if (st.StatementType == stStart && found)
            break;   // the definition the first batch runs with
        if (st.StatementType == stFunction && st.Number == number)
            found = &st;
    }
    return found;
}

/// The mean and second moment of f(u), u uniform on 0..1, for the function's points.
void FunctionMoments(const std::vector<TFunctionPoint>& p, bool continuous, double& mean, double& second)
{
    mean = second = 0;
    if (p.empty())
        return;
    // In a step function each point's Y holds from the previous X up to its own. Points (0.4, 2)
    // and (1, 5) give a mean of 0.4 * 2 + 0.6 * 5 = 3.8 and a second moment of 0.4 * 4 + 0.6 * 25
    // = 16.6. X is clamped to 0..1, and a point that does not advance it adds nothing.
    if (!continuous) {
        double from = 0;
        for (const TFunctionPoint& q : p) {
            const double width = std::clamp(q.X, 0.0, 1.0) - from;
            if (width > 0) {
                mean += width * q.Y;
                second += width * q.Y * q.Y;
                from = std::clamp(q.X, 0.0, 1.0);
            }
        }
        // When the last X stays below 1, the last Y covers the rest, so that the widths add up to
        // 1.
        if (from < 1) {
            mean += (1 - from) * p.back().Y;
            second += (1 - from) * p.back().Y * p.back().Y;
        }
        return;
    }
    // To the left of the first point the function is flat at the first Y, and to the right of the
    // last point flat at the last Y.
    const double first = std::clamp(p.front().X, 0.0, 1.0);
    mean += first * p.front().Y;
    second += first * p.front().Y * p.front().Y;
    for (size_t i = 1; i < p.size(); ++i) {
        const double x0 = std::clamp(p[i - 1].X, 0.0, 1.0), x1 = std::clamp(p[i].X, 0.0, 1.0);
        const double w = x1 - x0, a = p[i - 1].Y, b = p[i].Y;
        if (w <= 0)
            continue;
        mean += w * (a + b) / 2;
        // The exact integral of the square of a straight line from a to b over width w. For a = 0,
        // b = 3, w = 1 the moments are 1.5 and 3, so the variance is 0.75. Averaging the squares
        // of the two ends would give 4.5 and overstate the spread.
        second += w * (a * a + a * b + b * b) / 3;
    }
    const double last = std::clamp(p.back().X, 0.0, 1.0);
    mean += (1 - last) * p.back().Y;
    second += (1 - last) * p.back().Y * p.back().Y;
}

// Expects the two moments that FunctionMoments computed for the same points. Near the points' own
// tolerance is not enough: (0, 0) and (0.998, 6.21) both lie on the curve, yet the straight line
// between them has a mean of about 3.1. The moment tests reject such coarse functions.
bool LooksExponential(const std::vector<TFunctionPoint>& p, double mean, double second)
{
    if (p.size() < 2)
        return false;
    for (const TFunctionPoint& q : p) {
        // At u = 1 the logarithm is infinite, and a table has to end at some finite value, so the
        // points of the far tail are not compared. They still count in the moments.
        if (q.X < 0 || q.X >= 0.999)
            continue;
        const double e = -std::log(1 - q.X);
        // The absolute 0.01 governs small values, where 3% would be too strict. At u = 0.5 the
        // expected value is 0.693 and the tolerance 0.021, so Y may lie between about 0.672 and
        // 0.714.
        if (std::fabs(q.Y - e) > std::max(0.01, 0.03 * e))
            return false;
    }
    const double cv2 = (second - mean * mean) / (mean * mean);
    return std::fabs(mean - 1) <= 0.03 && std::fabs(cv2 - 1) <= 0.10;
}

/// A time written as A,B: the whole-number clock truncates GENERATE's intervals and rounds ADVANCE's.
TTimeSpec ReadTime(const TAssembledModel& model, const TOperand& a, const TOperand& b, bool truncated)
{
    TTimeSpec t;
    // Known stays false on every early return that cannot read the time, and Why holds the reason
    // that Recognise passes on to the report.
    if (a.Kind != okConstant) {
        t.Why = "srednja vrednost nije konstanta";
        return t;
    }
    const double mean = a.Value;
    // Cutting off the fraction of an interval loses half a unit on average, while rounding to the
    // nearest unit leaves the mean as it was.
    const double shift = truncated ? 0.5 : 0;   // the mean lost to truncation
    if (b.Kind == okConstant) {
        t.Known = true;
        // Without spread there is no fraction to lose, so the mean is taken whole and the shift is
        // not applied.
        if (b.Value <= 0) {
            t.Kind = TTime::Deterministic;
            t.Mean = mean;
            t.Why = "stalno " + std::to_string(a.Value);
        } else {
            t.Kind = TTime::General;
            const double w = 2.0 * b.Value;
            t.Mean = mean - shift;
            // A uniform time of width w has variance w * w / 12, and turning it into whole numbers
            // adds about 1/12. For 10 +- 4 the width is 8 and the variance 64/12 + 1/12 = 5.42;
            // the mean is 9.5 for a GENERATE and 10 for an ADVANCE.
            t.Variance = w * w / 12 + 1.0 / 12;
            t.Why = "ravnomerno " + std::to_string(a.Value) + " +- " + std::to_string(b.Value);
        }
        return t;
    }
    if (b.Kind == okSna && b.SnaCode == snaFN && !b.Arg.Indirect) {
        const TStatement* f = FunctionStatement(model, b.Arg.Number);
        if (!f) {
            t.Why = "funkcija nije definisana";
            return t;
        }
        const bool continuous = f->Operands[2].Value > 0;
        const bool ofRn = f->Operands[1].Kind == okSna && f->Operands[1].SnaCode == snaRN;
        double m = 0, s = 0;
        FunctionMoments(f->Points, continuous, m, s);
        // The moments assume an argument spread evenly over 0..1. That holds for RN; with any
        // other argument they say nothing about the times.
        if (!ofRn) {
            t.Why = "funkcija nije funkcija od RN";
            return t;
        }
        t.Known = true;
        t.Mean = mean * m - shift;
        // Multiplying by A scales the mean by A and the variance by A squared. With A = 100 and
        // moments 1 and 2, the variance is 10000 * (2 - 1) + 1/12, and the mean is 99.5 when
        // truncated.
        t.Variance = mean * mean * (s - m * m) + 1.0 / 12;
        const std::string name = NameText(f->Label).empty() ? std::to_string(f->Number) : NameText(f->Label);
        // A step function is never taken for exponential, even if its points lie on the curve. It
        // goes on as a general distribution with its own variance.
        if (continuous && LooksExponential(f->Points, m, s)) {
            t.Kind = TTime::Markov;
            t.Why = "eksponencijalno, sr. " + std::to_string(a.Value) + " x FN$" + name;
        } else {
            t.Kind = TTime::General;
            t.Why = "opsta raspodela " + std::to_string(a.Value) + " x FN$" + name;
        }
        return t;
    }
    t.Why = "rasipanje nije ni konstanta ni funkcija";
    return t;
}

const char* TimeLetter(TTime t) { return t == TTime::Markov ? "M" : t == TTime::Deterministic ? "D" : "G"; }

// Follows the path of a transaction through the graph. It keeps a reference to the graph and
// pointers to the model's statements, so both must outlive it and the statements must not move.
// Block number 0 means that the path has ended.
struct TPathReader {
    const TModelGraph& g;
    std::map<int, const TStatement*> statements;

    const TGraphNode* Node(int k) const { return g.Node(k); }
    const TStatement* Statement(int k) const
    {
        auto it = statements.find(k);
        return it == statements.end() ? nullptr : it->second;
    }
    /// Where the transaction goes from k when it goes on plainly: the next block or an unconditional TRANSFER's.
    int Next(int k) const
    {
        for (const TGraphEdge& e : g.Edges)
            if (e.From == k && e.Kind == TExitKind::Next)
                return e.To;
        return 0;
    }
    /// Steps over blocks that change nothing of the resource's figures.
    int Skip(int k) const
    {
        // The guard stops a path that circles through skipped blocks, such as a MARK with a
        // TRANSFER back to it. Such a path gives 0, just like one that runs out.
        for (int guard = 0; guard < 1600 && k; ++guard) {
            const TGraphNode* n = Node(k);
            if (!n)
                return 0;
            if (n->Type == stMark || n->Type == stTabulate || n->Type == stAssign || n->Type == stSavevalue) {
                k = Next(k);
                continue;
            }
            if (n->Type == stTransfer) {
                const TStatement* st = Statement(k);
                // Only a TRANSFER whose first operand is 0 is followed like a plain jump. Any
                // other kind is returned as the block where the path stops, so that Recognise can
                // judge it.
                if (st && st->Operands[1].Value == 0) {
                    int to = 0;
                    for (const TGraphEdge& e : g.Edges)
                        if (e.From == k)
                            to = e.To;
                    k = to;
                    continue;
                }
            }
            return k;
        }
        return 0;
    }
};

// This text also serves as a key: AnalyseTheory finds the blocks of a recognised system by
// comparing marks, so both sides must build it here.
std::string Mark(const TEntityUse& use) { return std::string(1, ClassMark(use.Class)) + " " + use.Name; }

/// How many blocks of the model name the entity.
int Users(const TModelGraph& g, int cls, int number)
{
    // A use with number 0 counts for every entity of its class. One block that picks its facility
    // at run time therefore raises the count of each facility, and Recognise then refuses them.
    int n = 0;
    for (const TGraphNode& node : g.Nodes)
        for (const TEntityUse& use : node.Uses)
            if (use.Class == cls && (use.Number == number || use.Number == 0))
                ++n;
    return n;
}

int StorageCapacity(const TAssembledModel& model, int number)
{
    for (const TStatement& st : model.Statements)
        if (st.StatementType == stStorage && st.Number == number)
            return st.Operands[1].Value;
    // 0 means that no STORAGE statement gives a capacity; Recognise turns it into a refusal.
    return 0;
}

TTheoryFigure Figure(const std::string& name, double theory, bool hasRun, double run)
{
    TTheoryFigure f;
    f.Name = name;
    f.Theory = theory;
    f.HasRun = hasRun;
    f.Run = run;
    // A relative difference makes no sense against an infinite or zero theory, so it is left out
    // there. A theory of 0.5 and a run of 0.55 give 0.1, printed as 10.0%.
    if (hasRun && std::isfinite(theory) && theory != 0) {
        f.HasDifference = true;
        f.RelativeDifference = (run - theory) / theory;
    }
    return f;
}

/// Tries the segment that starts at GENERATE block k; on failure says why.
bool Recognise(const TPathReader& r, const TAssembledModel& model, int gen, TTheorySystem& sys, std::string& why)
{
    // The caller must have checked that block gen has a statement. The function walks the expected
    // chain block by block and stops at the first mismatch, so why names just one reason. On
    // failure sys may already be partly filled and must be thrown away.
    const TStatement* gs = r.Statement(gen);
    TTimeSpec arrivals = ReadTime(model, gs->Operands[1], gs->Operands[2], true);
    int k = r.Skip(r.Next(gen));
    const TGraphNode* n = r.Node(k);
    if (!n) {
        why = "posle GENERATE nema bloka";
        return false;
    }
    if (n->Type == stTerminate) {
        why = "";   // a timer: nothing to recognise, nothing to say
        return false;
    }
    // Erlang's loss: a GATE that turns the arrivals away when the resource is full, or TRANSFER BOTH
    int lossClass = 0, lossNumber = 0;
    int lossBlock = 0;
    if (n->Type == stGate && !n->Uses.empty() &&
        (n->Uses[0].Condition == 6 || n->Uses[0].Condition == 7)) {
        const TStatement* st = r.Statement(k);
        // Only a GATE with an alternative exit turns arrivals away. Without one the transaction
        // waits at the GATE, so lossBlock stays 0 and the walk fails at the test for SEIZE or
        // ENTER below.
        if (st && !st->Operands[3].Ref.IsEmpty()) {
            lossClass = n->Uses[0].Class;
            lossNumber = n->Uses[0].Number;
            lossBlock = k;
            k = r.Skip(r.Next(k));
        }
    } else if (n->Type == stTransfer) {
        const TStatement* st = r.Statement(k);
        if (st && st->Operands[1].Value >= 1000) {
            lossBlock = k;
            int a = 0;
            for (const TGraphEdge& e : r.g.Edges)
                if (e.From == k && e.Kind == TExitKind::TransferA)
                    a = e.To;
            // The path goes on along the A exit. The resource is taken from the block found there,
            // because the TRANSFER itself names none.
            k = r.Skip(a);
            const TGraphNode* target = r.Node(k);
            if (target && !target->Uses.empty()) {
                lossClass = target->Uses[0].Class;
                lossNumber = target->Uses[0].Number;
            }
        }
    }
    const TGraphNode* queue = nullptr;
    n = r.Node(k);
    // the system's arrivals must all come from this GENERATE
    int incoming = 0;
    // Counts edges of every kind into the block, UNLINK exits included. Exactly one is accepted,
    // since a second stream would make the arrival rate differ from the GENERATE's.
    for (const TGraphEdge& e : r.g.Edges)
        incoming += e.To == k;
    if (incoming != 1) {
        why = "u blok " + std::to_string(k) + " stizu i transakcije iz drugih blokova, ne samo iz GENERATE";
        return false;
    }
    // A QUEUE is looked for only when there is no loss block. In a loss system nobody waits, and a
    // QUEUE there fails the next check.
    if (n && n->Type == stQueue && !lossBlock) {
        queue = n;
        k = r.Skip(r.Next(k));
        n = r.Node(k);
    }
    if (!n || (n->Type != stSeize && n->Type != stEnter)) {
        why = std::string("posle GENERATE") + (queue ? " i QUEUE" : "") + " ne dolazi SEIZE ni ENTER";
        return false;
    }
    const TGraphNode* take = n;
    const TEntityUse& resource = take->Uses[0];
    if (resource.Number == 0) {
        why = "resurs " + resource.Name + " odredjuje tek simulacija";
        return false;
    }
    // The test that sends arrivals away must look at the very resource that is taken next,
    // otherwise the losses do not follow from its load.
    if (lossBlock && (lossClass != resource.Class || lossNumber != resource.Number)) {
        why = "GATE ili TRANSFER BOTH ne proverava " + Mark(resource);
        return false;
    }
    k = r.Skip(r.Next(k));
    n = r.Node(k);
    // DEPART must come right after the take, so that the queue's statistics cover the waiting
    // alone and not the service. That is what the theory's queue length and wait describe.
    if (queue) {
        if (!n || n->Type != stDepart || n->Uses[0].Number != queue->Uses[0].Number) {
            why = "posle " + std::string(kStatementInfo[take->Type].Name) + " ne dolazi DEPART reda " + queue->Uses[0].Name;
            return false;
        }
        k = r.Skip(r.Next(k));
        n = r.Node(k);
    }
    if (!n || n->Type != stAdvance) {
        why = "usluga nije jedan ADVANCE odmah posle " + std::string(queue ? "DEPART" : kStatementInfo[take->Type].Name);
        return false;
    }
    const TStatement* as = r.Statement(k);
    const int advanceBlock = k;
    TTimeSpec service = ReadTime(model, as->Operands[1], as->Operands[2], false);
    k = r.Skip(r.Next(k));
    n = r.Node(k);
    const int give = take->Type == stSeize ? stRelease : stLeave;
    if (!n || n->Type != give || n->Uses[0].Number != resource.Number) {
        why = std::string("posle ADVANCE ne dolazi ") + kStatementInfo[give].Name + " " + resource.Name;
        return false;
    }
    // The take and the give make 2 users. A GATE that tests the resource is a third, while
    // TRANSFER BOTH names no entity and leaves the count at 2. Any further user would add load
    // that the formulas do not know of.
    if (Users(r.g, resource.Class, resource.Number) != (lossBlock && lossClass == resource.Class && r.Node(lossBlock)->Type == stGate ? 3 : 2)) {
        why = Mark(resource) + " koriste i drugi blokovi";
        return false;
    }
    // Just the QUEUE and the DEPART of this path; a third user would mix other transactions into
    // its averages.
    if (queue && Users(r.g, scQueue, queue->Uses[0].Number) != 2) {
        why = Mark(queue->Uses[0]) + " koriste i drugi blokovi";
        return false;
    }
    if (!arrivals.Known) {
        why = "dolasci: " + arrivals.Why;
        return false;
    }
    if (!service.Known) {
        why = "usluga: " + service.Why;
        return false;
    }
    const int servers = take->Type == stSeize ? 1 : StorageCapacity(model, resource.Number);
    if (servers < 1) {
        why = "kapacitet skladista " + resource.Name + " nije poznat";
        return false;
    }
    const std::string kinds = std::string(TimeLetter(arrivals.Kind)) + "/" + TimeLetter(service.Kind);
    // Erlang's loss formula needs Poisson arrivals but holds for any service distribution, so only
    // the arrivals are tested. Three places with general service become M/G/3/3.
    if (lossBlock) {
        if (arrivals.Kind != TTime::Markov) {
            why = "sistem sa gubicima, ali dolasci nisu eksponencijalni (" + arrivals.Why + ")";
            return false;
        }
        sys.Kind = "M/" + std::string(TimeLetter(service.Kind)) + "/" + std::to_string(servers) + "/" + std::to_string(servers);
        sys.Loss = true;
    } else if (arrivals.Kind == TTime::Markov && (servers == 1 || service.Kind == TTime::Markov)) {
        // With one server any service has a formula; with several the service must be exponential
        // as well. M/D/2, for example, falls through to the refusal below.
        sys.Kind = kinds + "/" + (servers == 1 ? "1" : std::to_string(servers));
    } else if (arrivals.Kind == TTime::Deterministic && service.Kind == TTime::Markov && servers == 1) {
        sys.Kind = "D/M/1";
    } else {
        why = kinds + "/" + std::to_string(servers) + " nema zatvorenu formulu ovde (dolasci: " + arrivals.Why +
              "; usluga: " + service.Why + ")";
        return false;
    }
    // Without QUEUE and DEPART the run keeps no figures of the waiting to set beside the theory.
    // Loss systems need none, as their figure comes from block counts.
    if (!queue && !lossBlock) {
        why = sys.Kind + " bez QUEUE i DEPART oko cekanja";
        return false;
    }
    sys.Resource = Mark(resource);
    sys.Queue = queue ? Mark(queue->Uses[0]) : "";
    sys.Servers = servers;
    sys.GenerateBlock = gen;
    sys.ArrivalRate = arrivals.Mean > 0 ? 1 / arrivals.Mean : 0;
    sys.ServiceMean = service.Mean;
    // The variance read from the function's points is replaced by the exponential one, in line
    // with what QueueFigures uses.
    sys.ServiceVariance = service.Kind == TTime::Markov ? service.Mean * service.Mean : service.Variance;
    // This must come before QueueFigures, which divides by both means. A mean can drop to zero or
    // below: GENERATE 0 has mean 0, and the truncation shift can push a small mean under zero.
    if (arrivals.Mean <= 0 || service.Mean <= 0) {
        why = "srednje vreme nije pozitivno";
        return false;
    }
    sys.Theory = QueueFigures(arrivals.Kind, arrivals.Mean, service.Kind, service.Mean, sys.ServiceVariance,
                              servers, sys.Loss);
    sys.Why = "GENERATE (blok " + std::to_string(gen) + "): " + arrivals.Why + "; " + kStatementInfo[take->Type].Name +
              " " + resource.Name + (servers > 1 ? " (" + std::to_string(servers) + " mesta)" : "") +
              "; ADVANCE (blok " + std::to_string(advanceBlock) + "): " + service.Why +
              (sys.Loss ? "; ko nadje sve zauzeto odlazi (blok " + std::to_string(lossBlock) + ")" : "");
    // The figures are left to the caller, which knows whether there is a run to compare with.
    sys.Figures.clear();
    return true;
}

// Adds theory and run side by side, then the cautions about how far the run can be relied on. A
// missing entity still gets its line, with HasRun false, so the theory is shown either way.
void AddRunFigures(TTheorySystem& sys, const TModelGraph& g, const TAssembledModel& model, const TRunState& run,
                   int resourceClass, int resourceNumber, int queueNumber, int takeBlock)
{
    const TQueueFigures& t = sys.Theory;
    double util = 0;
    bool hasUtil = false;
    // Holds must be asked before the index is used, and the slot itself may still be empty, hence
    // the second test.
    if (resourceClass == scFacility && run.Store.Facilities.Holds(resourceNumber) && run.Store.Facilities[resourceNumber]) {
        util = run.Store.Facilities[resourceNumber]->Utilisation();
        hasUtil = true;
    } else if (resourceClass == scStorage && run.Store.Storages.Holds(resourceNumber) && run.Store.Storages[resourceNumber]) {
        util = run.Store.Storages[resourceNumber]->Utilisation();
        hasUtil = true;
    }
    sys.Figures.push_back(Figure("iskoriscenost", t.Utilisation, hasUtil, util));
    const TBlock* gen = run.Store.Block(sys.GenerateBlock);
    const long long arrivals = gen ? gen->TotalCount : 0;
    if (sys.Loss) {
        const TBlock* take = run.Store.Block(takeBlock);
        const bool has = take && arrivals > 0;
        // The lost share is what the GENERATE made minus what entered the resource: 200 arrivals
        // and 160 takes give 0.2. With no arrivals there is no run value, which also avoids
        // dividing by zero.
        const double lost = has ? static_cast<double>(arrivals - take->TotalCount) / static_cast<double>(arrivals) : 0;
        sys.Figures.push_back(Figure("verovatnoca odbijanja (Erlang B)", t.WaitProbability, has, lost));
    } else {
        // Number 0 means that the system has no queue.
        const TQueueEntity* q = queueNumber > 0 && run.Store.Queues.Holds(queueNumber) ? run.Store.Queues[queueNumber].get() : nullptr;
        sys.Figures.push_back(Figure("srednja duzina reda", t.MeanQueue, q != nullptr, q ? q->AverageContents() : 0));
        sys.Figures.push_back(Figure("srednje cekanje", t.MeanWait, q != nullptr, q ? q->AverageTime() : 0));
        const bool hasP = q && q->Entries > 0;
        // Entries that passed the queue in zero time did not wait. Of 100 entries with 40 such,
        // 0.6 waited. The cast keeps the division from being done in integers.
        const double pw = hasP ? 1 - static_cast<double>(q->ZeroEntries) / q->Entries : 0;
        sys.Figures.push_back(Figure(sys.Servers > 1 && sys.Kind != "M/G/1" ? "verovatnoca cekanja (Erlang C)"
                                                                             : "verovatnoca cekanja",
                                     t.WaitProbability, hasP, pw));
    }
    // Is the run long and settled enough for the comparison to mean much?
    // The noise of a line's averages shrinks slowly near a load of 1: the relative standard deviation of
    // M/M/1's mean queue over n arrivals is about sqrt(2 (1 + rho) / ((1 - rho)^2 n)); 5% wants this many.
    const double rho = std::min(t.Utilisation, 0.99);
    // Solving the estimate above for 5% gives n = 800 (1 + rho) / (1 - rho)^2, as 2 / 0.05^2 is
    // 800; the result is rounded up to whole thousands. At rho = 0.5 that is 4800, hence 5000.
    // Loss systems have no queue to settle and use a flat 1000.
    const long long enough =
        sys.Loss ? 1000 : static_cast<long long>(std::ceil(800 * (1 + rho) / ((1 - rho) * (1 - rho)) / 1000) * 1000);
    if (arrivals < enough)
        sys.Cautions.push_back("kratka simulacija: " + std::to_string(arrivals) + " dolazaka, a pri ovom opterecenju "
                               "proseci reda imaju slucajnu gresku od oko 5% tek posle oko " + std::to_string(enough) +
                               "; poredjenje je grubo");
    bool reset = false;
    for (const TStatement& st : model.Statements)
        if (st.StatementType == stReset)
            reset = true;
    if (!reset)
        sys.Cautions.push_back("nijedan RESET ne uklanja pocetno zagrevanje: prazan sistem na pocetku kvari proseke");
    (void)g;
}

}  // namespace

// A null run asks for theory alone: the same figures are listed without run values. Each GENERATE
// is tried as the start of one system, and each either adds a system, adds a reason to
// NotRecognised, or is passed over in silence as a timer.
TTheoryReport AnalyseTheory(const TModelGraph& graph, const TAssembledModel& model, const TRunState* run)
{
    TTheoryReport report;
    report.Ran = run != nullptr;
    TPathReader reader{graph, {}};
    // Only block statements go into the map. Others, such as FUNCTION and STORAGE, use Number for
    // their entity and would overwrite the block of the same number.
    for (const TStatement& st : model.Statements)
        if (st.Kind == skBlock)
            reader.statements[st.Number] = &st;
    int generates = 0;
    for (const TGraphNode& node : graph.Nodes)
        if (node.Type == stGenerate)
            ++generates;
    if (generates == 0)
        report.NotRecognised.push_back("model nema GENERATE");
    for (const TGraphNode& node : graph.Nodes) {
        if (node.Type != stGenerate || !reader.Statement(node.Block))
            continue;
        // A fresh system for every attempt, because a failed one may leave fields set.
        TTheorySystem sys;
        std::string why;
        if (!Recognise(reader, model, node.Block, sys, why)) {
            // An empty reason marks a GENERATE that leads straight to TERMINATE; it is not worth a
            // line in the report.
            if (!why.empty())
                report.NotRecognised.push_back("GENERATE (blok " + std::to_string(node.Block) + ", red " +
                                               std::to_string(node.Line) + "): " + why);
            continue;
        }
        if (sys.ServiceMean < 20 || (sys.ArrivalRate > 0 && 1 / sys.ArrivalRate < 20))
            sys.Cautions.push_back("vremena su kratka prema jedinici sata: cela vremena menjaju raspodelu, "
                                   "pa se simulacija i teorija razilaze za nekoliko procenata");
        if (!sys.Theory.Stable)
            sys.Cautions.push_back("opterecenje je 1 ili vece: red raste bez granice, teorija nema stacionarne vrednosti");
        else if (sys.Theory.Utilisation > 0.9 && !sys.Loss)
            sys.Cautions.push_back("opterecenje blizu 1: sistem se dugo smiruje, potrebna je duga simulacija");
        if (run) {
            // find the take block and the queue again from the marks
            int takeBlock = 0, queueNumber = 0, cls = 0, number = 0;
            // The system carries marks, not numbers, so the entities are looked up again.
            // Recognise has made sure that the resource has a single take block. In a loss system
            // sys.Queue is empty and equals no mark, so queueNumber stays 0.
            for (const TGraphNode& n : graph.Nodes)
                for (const TEntityUse& use : n.Uses) {
                    if ((n.Type == stSeize || n.Type == stEnter) && Mark(use) == sys.Resource) {
                        takeBlock = n.Block;
                        cls = use.Class;
                        number = use.Number;
                    }
                    if (n.Type == stQueue && Mark(use) == sys.Queue)
                        queueNumber = use.Number;
                }
            AddRunFigures(sys, graph, model, *run, cls, number, queueNumber, takeBlock);
        } else {
            const TQueueFigures& t = sys.Theory;
            sys.Figures.push_back(Figure("iskoriscenost", t.Utilisation, false, 0));
            if (sys.Loss) {
                sys.Figures.push_back(Figure("verovatnoca odbijanja (Erlang B)", t.WaitProbability, false, 0));
            } else {
                sys.Figures.push_back(Figure("srednja duzina reda", t.MeanQueue, false, 0));
                sys.Figures.push_back(Figure("srednje cekanje", t.MeanWait, false, 0));
                sys.Figures.push_back(Figure("verovatnoca cekanja", t.WaitProbability, false, 0));
            }
        }
        report.Systems.push_back(std::move(sys));
    }
    // resources that no recognised system covers
    for (const TGraphNode& node : graph.Nodes)
        if ((node.Type == stSeize || node.Type == stEnter) && !node.Uses.empty()) {
            // This runs after all GENERATEs have been tried, since any of them may cover the
            // resource. Without a GENERATE it adds nothing, as the report already says so.
            const std::string mark = Mark(node.Uses[0]);
            bool covered = false;
            for (const TTheorySystem& s : report.Systems)
                covered = covered || s.Resource == mark;
            if (!covered && generates > 0)
                report.NotRecognised.push_back(mark + " (blok " + std::to_string(node.Block) +
                                               "): nije prepoznat kao sistem masovnog opsluzivanja");
        }
    return report;
}

std::string TheoryText(const TTheoryReport& report)
{
    std::string out;
    if (report.Systems.empty())
        out += "Nijedan sistem masovnog opsluzivanja nije prepoznat.\n";
    for (const TTheorySystem& s : report.Systems) {
        out += s.Kind + ": " + s.Resource + (s.Queue.empty() ? "" : ", " + s.Queue) + "\n";
        out += "  " + s.Why + "\n";
        // Holds the table lines, and snprintf cuts whatever would not fit. The Why text, whose
        // length has no bound, is therefore appended to the string directly.
        char line[256];
        // The load printed here is the offered one, so in a loss system it exceeds the utilisation
        // in the table: 2 servers with load 1 show 0.5 here and 0.4 there.
        std::snprintf(line, sizeof line, "  lambda = %s, srednja usluga = %s, opterecenje = %s\n",
                      Fixed(s.ArrivalRate, 5).c_str(), Fixed(s.ServiceMean, 3).c_str(),
                      Fixed(s.ArrivalRate * s.ServiceMean / s.Servers, 4).c_str());
        out += line;
        std::snprintf(line, sizeof line, "  %-34s %12s %12s %10s\n", "", "teorija", "simulacija", "razlika");
        out += line;
        for (const TTheoryFigure& f : s.Figures) {
            std::string diff = f.HasDifference ? Fixed(100 * f.RelativeDifference, 1) + "%" : "";
            // Without a run the simulation column shows a dash. The difference stays blank then,
            // and also when the theory is infinite or zero.
            std::snprintf(line, sizeof line, "  %-34s %12s %12s %10s\n", f.Name.c_str(), Fixed(f.Theory, 4).c_str(),
                          f.HasRun ? Fixed(f.Run, 4).c_str() : "-", diff.c_str());
            out += line;
        }
        for (const std::string& c : s.Cautions)
            out += "  Paznja: " + c + "\n";
        out += "\n";
    }
    if (!report.NotRecognised.empty()) {
        out += "Nije prepoznato:\n";
        for (const std::string& w : report.NotRecognised)
            out += "  " + w + "\n";
        out += "\n";
    }
    out += kExponentialRule;
    out += "\n";
    return out;
}
