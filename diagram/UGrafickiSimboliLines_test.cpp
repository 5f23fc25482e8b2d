// Tests of a symbol's GPSS line and diagram-file line, both ways.
#include "UGrafickiSimboliLines.h"

#include <gtest/gtest.h>

namespace {

using K = TSimbolKind;

// Whole lines are compared, which also pins the space after the operation name. The rows lie on
// both sides of the limit: 6 characters still get a space, 7 get none.
TEST(GpssLine, FillsShortLabelsToSevenCharacters)
{
    struct Case { TSimbolRecord symbol; std::string line; };
    const Case cases[] = {
        {{K::Generate, "", "10,5", ""}, "       GENERATE 10,5"},
        {{K::Terminate, "KRAJ", "1", ""}, "KRAJ   TERMINATE 1"},
        {{K::Advance, "OBRADA", "5", ""}, "OBRADA ADVANCE 5"},            // 6 characters: one space
        {{K::Advance, "OBRADA1", "5", ""}, "OBRADA1ADVANCE 5"},           // 7: runs into the name
        {{K::Start, "POCETAK12", "100", ""}, "POCETAK12START 100"},
        {{K::Transfer, "", ".3", "KRAJ"}, "       TRANSFER .3,KRAJ"},
        {{K::Transfer, "", "", ""}, "       TRANSFER ,"},
        {{K::Start, "", "", ""}, "       START "},
    };
    for (const Case& c : cases) {
        // Adds the expected line to a failure message, which tells the table rows apart.
        SCOPED_TRACE(c.line);
        EXPECT_EQ(GpssLine(c.symbol), c.line);
    }
}

TEST(SaveLine, WritesEveryFieldOfTheKindFollowedByTilde)
{
    // The last row sets a target on a START to show that it is dropped. Such a record would not
    // read back equal, so the round-trip test has none.
    struct Case { TSimbolRecord symbol; std::string line; };
    const Case cases[] = {
        {{K::Generate, "", "10", ""}, "generate~~10~"},
        {{K::Advance, "A", "5,2", ""}, "advance~A~5,2~"},
        {{K::Transfer, "", ".3", "KRAJ"}, "transfer~~.3~KRAJ~"},
        {{K::Terminate, "KRAJ", "1", ""}, "terminate~KRAJ~1~"},
        {{K::Start, "", "100", ""}, "start~~100~"},
        {{K::Start, "", "", "not saved"}, "start~~~"},   // only TRANSFER has a target
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(SaveLine(c.symbol), c.line);
    }
}

TEST(NextField, TakesTextUpToTildeOrNothing)
{
    // One string is consumed across the calls. The second and third both return an empty field;
    // only what is left in line tells an empty field from a missing "~".
    std::string line = "a~~b";
    EXPECT_EQ(NextField(line), "a");
    EXPECT_EQ(line, "~b");
    EXPECT_EQ(NextField(line), "");
    EXPECT_EQ(line, "b");
    EXPECT_EQ(NextField(line), "");   // no "~": the rest stays
    EXPECT_EQ(line, "b");
}

TEST(RecordFromLine, ReadsFieldsOfEachKind)
{
    // The optional comparison checks presence first and then the four members, so a rejected line
    // cannot pass as a record of empty fields.
    struct Case { const char* line; std::optional<TSimbolRecord> symbol; };
    const Case cases[] = {
        {"start~~100~", TSimbolRecord{K::Start, "", "100", ""}},
        {"generate~LAB", TSimbolRecord{K::Generate, "", "", ""}},   // the unended field is lost
        {"generate~LAB~", TSimbolRecord{K::Generate, "LAB", "", ""}},
        {"transfer~T1~.3~KRAJ~", TSimbolRecord{K::Transfer, "T1", ".3", "KRAJ"}},
        {"transfer~~.3~KRAJ", TSimbolRecord{K::Transfer, "", ".3", ""}},
        {"terminate~KRAJ~1~extra~", TSimbolRecord{K::Terminate, "KRAJ", "1", ""}},
        {"advance~~\xE8\xE6~", TSimbolRecord{K::Advance, "", "\xE8\xE6", ""}},   // bytes unchanged
        {"", std::nullopt},
        {"start", std::nullopt},
        {"START~~100~", std::nullopt},   // kind names are lower case
        {"queue~~RED~", std::nullopt},
        {" start~~1~", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(RecordFromLine(c.line), c.symbol);
    }
}

TEST(RecordFromLine, ReadsBackWhatSaveLineWrote)
{
    // The operand "10,5,,,2" shows that commas are plain text to the diagram file. Targets are set
    // on the TRANSFER alone, and no text holds a "~", which would split its field.
    const TSimbolRecord symbols[] = {
        {K::Generate, "ULAZ", "10,5,,,2", ""}, {K::Advance, "", "", ""},
        {K::Transfer, "T", "BOTH", "DALJE"}, {K::Terminate, "KRAJ", "1", ""}, {K::Start, "", "100", ""},
    };
    for (const TSimbolRecord& symbol : symbols) {
        SCOPED_TRACE(SaveLine(symbol));
        // Covers both directions at once: a change to the field order in just one of the two
        // functions fails here, though a matching change in both would need the fixed lines above
        // to show it.
        EXPECT_EQ(RecordFromLine(SaveLine(symbol)), symbol);
    }
}

}  // namespace
