// Tests of the warnings that the model's graph shows, and of the models that deserve none.
#include "UModelGraph.h"
#include "UModelGraphTestSupport.h"

#include <gtest/gtest.h>

namespace {

std::vector<TModelWarning> WarningsOf(const std::string& source)
{
    EXPECT_TRUE(AssembleText(source));
    return ModelWarnings(BuildModelGraph(AssembledModel()), AssembledModel());
}

struct TCase {
    const char* Name;
    const char* Model;
    int Block;            // the block warned about; 0: a START
    int Line;
    const char* Says;     // a part of the text
};

// Each model shows one fault, and only that one is warned about.
const TCase kCases[] = {
    {"unreachable block",
     " SIMULATE\n GENERATE 5\n TRANSFER ,OUT\n ADVANCE 3\nOUT TERMINATE 1\n START 10\n END\n", 3, 4,
     "nijedna transakcija ne moze da stigne"},
    {"release without seize",
     " SIMULATE\n GENERATE 5\n RELEASE FAC\n TERMINATE 1\n GENERATE 7\n SEIZE FAC\n ADVANCE 2\n RELEASE FAC\n"
     " TERMINATE\n START 10\n END\n",
     2, 3, "ni na jednom putu od GENERATE do ovog bloka nema bloka SEIZE za uredjaj FAC"},
    {"leave without enter",
     "BOX STORAGE 2\n SIMULATE\n GENERATE 5\n LEAVE BOX\n TERMINATE 1\n START 10\n END\n", 2, 4,
     "nema bloka ENTER za skladiste BOX"},
    {"depart on one branch only",
     " SIMULATE\n GENERATE 5\n TRANSFER .5,,SKIP\n QUEUE LIN\nSKIP DEPART LIN\n TERMINATE 1\n START 10\n END\n",
     0, 0, ""},   // the QUEUE comes first on one path: no warning
    {"seize never released",
     " SIMULATE\n GENERATE 5\n SEIZE FAC\n ADVANCE 3\n TERMINATE 1\n START 10\n END\n", 2, 3,
     "ni na jednom putu posle ovog bloka nema bloka RELEASE za uredjaj FAC"},
    {"queue never departed",
     " SIMULATE\n GENERATE 5\n QUEUE LIN\n ADVANCE 3\n TERMINATE 1\n START 10\n END\n", 2, 3,
     "nema bloka DEPART za red LIN"},
    {"link to a chain nobody unlinks",
     " SIMULATE\n GENERATE 5\n LINK CHN,FIFO\n GENERATE 7\n TERMINATE 1\n START 10\n END\n", 2, 3,
     "nijedan UNLINK ne izvodi transakcije iz lanca CHN"},
    {"gate on a switch nothing sets",
     " SIMULATE\n GENERATE 5\n GATE LS 4\n TERMINATE 1\n START 10\n END\n", 2, 3,
     "logicki prekidac 4 koji nista u modelu ne menja"},
    {"gate on a facility nobody seizes",
     " SIMULATE\n GENERATE 5\n GATE U 3,OUT\n ADVANCE 1\nOUT TERMINATE 1\n START 10\n END\n", 2, 3,
     "uredjaj 3 koji nista u modelu ne menja"},
    {"test of constants that fails",
     " SIMULATE\n GENERATE 5\n TEST G 1,2\n TERMINATE 1\n START 10\n END\n", 2, 3, "nikad nece biti"},
    {"test of a savevalue nothing writes",
     " INITIAL X$LIM,3\n SIMULATE\n GENERATE 5\n TEST G X$LIM,5\n TERMINATE 1\n START 10\n END\n", 2, 4,
     "nikad nece biti"},
    {"start beyond the generate limits",
     " SIMULATE\n GENERATE 5,,,20\n TERMINATE 1\n START 50\n END\n", 0, 4,
     "najvise 20 transakcija, a TERMINATE umanjuje brojac najvise za 1"},
    {"start with no counting terminate",
     " SIMULATE\n GENERATE 5\n TERMINATE\n START 50\n END\n", 0, 4, "nijedan TERMINATE ne umanjuje brojac"},
};

TEST(ModelWarnings, EachFaultIsWarnedAboutWithItsBlockLineAndReason)
{
    for (const TCase& c : kCases) {
        SCOPED_TRACE(c.Name);
        const std::vector<TModelWarning> w = WarningsOf(c.Model);
        if (!*c.Says) {
            EXPECT_TRUE(w.empty()) << w.front().Text;
            continue;
        }
        ASSERT_EQ(w.size(), 1u) << (w.empty() ? "" : w.front().Text + " / " + w.back().Text);
        EXPECT_EQ(w[0].Block, c.Block);
        EXPECT_EQ(w[0].Line, c.Line);
        EXPECT_NE(w[0].Text.find(c.Says), std::string::npos) << w[0].Text;
        if (c.Block) {
            EXPECT_EQ(w[0].Text.rfind("Blok " + std::to_string(c.Block) + " (", 0), 0u) << w[0].Text;
        }
    }
}

TEST(ModelWarnings, ConditionsThatCanChangeOrStartOpenAreNotWarnedAbout)
{
    const char* const quiet[] = {
        // the switch is set somewhere; the facility is seized somewhere
        " SIMULATE\n GENERATE 5\n GATE LS SWI\n LOGIC R SWI\n TERMINATE 1\n GENERATE 7\n LOGIC S SWI\n TERMINATE\n"
        " START 10\n END\n",
        // open at the start and never shut: nothing to warn about
        " SIMULATE\n GENERATE 5\n GATE LR 2\n GATE NU 4\n TERMINATE 1\n START 10\n END\n",
        // a TEST of a parameter changes with every transaction
        " SIMULATE\n GENERATE 5\n ASSIGN 1,4\n TEST G P1,2\n TERMINATE 1\n START 10\n END\n",
        // a limited GENERATE that can still reach the count
        " SIMULATE\n GENERATE 5,,,20\n TERMINATE 2\n START 40\n END\n",
        // an exit by parameter may reach any block
        " SIMULATE\n GENERATE 5\n ASSIGN 1,4\n TRANSFER ,*1\n TERMINATE 1\n START 10\n END\n",
    };
    for (const char* model : quiet) {
        SCOPED_TRACE(model);
        const std::vector<TModelWarning> w = WarningsOf(model);
        EXPECT_TRUE(w.empty()) << w.front().Text;
    }
}

TEST(ModelWarnings, TheExamplesHaveNone)
{
    int models = 0;
    for (const auto& e : std::filesystem::directory_iterator(SourceRoot() / "examples")) {
        if (e.path().extension() != ".gps" || e.path().stem() == "typo")
            continue;
        SCOPED_TRACE(e.path().filename().string());
        ++models;
        const std::vector<TModelWarning> w = WarningsOf(ReadText(e.path()));
        EXPECT_TRUE(w.empty()) << w.front().Text;
    }
    EXPECT_GE(models, 8);
}

TEST(ModelWarnings, UnlinkedTransactionsReachTheUnlinksTarget)
{
    // SERVE is reached only from the chain; nothing is unreachable and every seize is released
    const std::vector<TModelWarning> w = WarningsOf(ReadText(SourceRoot() / "examples" / "link.gps"));
    EXPECT_TRUE(w.empty());
    const std::vector<TModelWarning> cut =
        WarningsOf(" SIMULATE\n GENERATE 5\n LINK CHN,FIFO\nSRV SEIZE FAC\n RELEASE FAC\n TERMINATE 1\n START 1\n END\n");
    ASSERT_EQ(cut.size(), 4u);   // no UNLINK: the chain is a dead end and SRV onwards is never reached
    EXPECT_EQ(cut[0].Block, 2);
    EXPECT_EQ(cut[1].Block, 3);
    EXPECT_EQ(cut[2].Block, 4);
    EXPECT_EQ(cut[3].Block, 5);
}

}  // namespace
