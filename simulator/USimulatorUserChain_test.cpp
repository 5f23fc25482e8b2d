// A user chain joined by a parameter keeps the order of the plain walk whether or not its index is in use.
#include "USimulatorTestSupport.h"

#include <deque>
#include <random>

namespace {

std::int32_t Value(const TTransaction* x, std::int32_t p) { return x->Params ? (*x->Params)[static_cast<size_t>(p)] : 0; }

/// The chain as the plain walk builds it: by parameter p behind the last member whose value is below x's.
void PlainJoin(std::vector<TTransaction*>& chain, TTransaction* x, std::int32_t order)
{
    if (order == 51)
        return chain.push_back(x);
    if (order == 52)
        return void(chain.insert(chain.begin(), x));
    size_t k = chain.size();
    while (k > 0 && Value(chain[k - 1], order) >= Value(x, order))
        --k;
    chain.insert(chain.begin() + static_cast<std::ptrdiff_t>(k), x);
}

std::vector<TTransaction*> Members(const TUserChain& c)
{
    std::vector<TTransaction*> members;
    for (TTransaction* y = c.Head; y; y = y->Next)
        members.push_back(y);
    return members;
}

struct TMix {
    const char* What;
    int ByFirst, BySecond, Fifo, Lifo, Take;   // weights of the operations
    int Values;                                // parameter values 0..Values-1: few values, many equal
    bool Indexed;                              // the chain is mostly in the first parameter's order
    bool EndsKeepOrder = false;                // FIFO joins have the greatest value, LIFO joins the least
};

}   // namespace

TEST(UserChainOrder, JoinsByAParameterPlaceMembersAsThePlainWalkDoes)
{
    const TMix mixes[] = {
        {"joins by one parameter, many equal values", 10, 0, 0, 0, 3, 5, true},
        {"joins by one parameter, values spread wide", 10, 0, 0, 0, 3, 100000, true},
        {"by one parameter with FIFO and LIFO joins that keep its order", 10, 0, 1, 1, 3, 8, true, true},
        {"by one parameter with FIFO and LIFO joins between", 10, 0, 1, 1, 3, 8, false},
        {"two parameters in turn", 10, 2, 0, 0, 3, 6, false},
        {"everything", 6, 2, 2, 2, 4, 20, false},
    };
    for (const TMix& mix : mixes) {
        SCOPED_TRACE(mix.What);
        std::mt19937 random(20270103);
        std::deque<TTransaction> records;
        TUserChain chain;
        std::vector<TTransaction*> plain;
        std::discrete_distribution<int> pick({double(mix.ByFirst), double(mix.BySecond), double(mix.Fifo),
                                              double(mix.Lifo), double(mix.Take)});
        std::uniform_int_distribution<std::int32_t> value(0, mix.Values - 1);
        int indexed = 0;
        for (int step = 0; step < 6000; ++step) {
            const int what = pick(random);
            if (what == 4) {
                TTransaction* y = TakeFirstOfUserChain(chain);
                ASSERT_EQ(y, plain.empty() ? nullptr : plain.front());
                if (!plain.empty())
                    plain.erase(plain.begin());
            } else {
                TTransaction& x = records.emplace_back();
                x.Params = std::make_unique<TParams>();
                (*x.Params)[1] = value(random);
                if (mix.EndsKeepOrder && what >= 2)
                    (*x.Params)[1] = what == 2 ? mix.Values - 1 : 0;
                (*x.Params)[2] = value(random) - mix.Values / 2;
                const std::int32_t order = what == 0 ? 1 : what == 1 ? 2 : what == 2 ? 51 : 52;
                JoinUserChain(chain, &x, order);
                PlainJoin(plain, &x, order);
            }
            if (chain.Index.Parameter() != 0)
                ++indexed;
            ASSERT_EQ(Members(chain), plain) << "step " << step;
            ASSERT_EQ(UserChainIndexProblem(chain), "") << "step " << step;
            ASSERT_EQ(chain.Tail, plain.empty() ? nullptr : plain.back());
        }
        // the long chains of the mixes in one order are placed through the index most of the time
        if (mix.Indexed) {
            EXPECT_GT(indexed, 3000);
        }
    }
}

TEST(UserChainOrder, ALongChainByParameterRunsAsBeforeAndEmptiesCleanly)
{
    // every arrival waits by P1, cycling through few values; then all are let go from the front
    TRecordingHost host;
    TRunState& run = Simulate(Model({" SIMULATE", " GENERATE 1,,,3000", " ASSIGN 1,V1", " LINK 1,1",
                                     "FREE TERMINATE 1", "1 VARIABLE N1@7", " GENERATE 3001,,,1", " UNLINK 1,FREE,3000",
                                     " TERMINATE 1", " START 3001", " END"}),
                              host);
    ASSERT_EQ(run.ErrorNumber, 0) << host.LastMessage();
    const TUserChain& c = *run.Store.UserChains[1];
    EXPECT_EQ(c.Head, nullptr);
    EXPECT_EQ(c.Index.Parameter(), 0);
    EXPECT_TRUE(c.Index.Entries().empty());
    EXPECT_EQ(c.Entries, 3000);
    EXPECT_EQ(c.MaxContents, 3000);
    EXPECT_TRUE(ChainProblems(run).empty());
}
