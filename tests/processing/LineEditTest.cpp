// Line table editing: deleting lines, typed names and corrections, batch leveling.
#include <gtest/gtest.h>

#include "processing/LineEdit.h"
#include "processing/SurveyLines.h"

namespace kv {
namespace {

// Builds a survey with two named acquisitions and lines that carry only an acquisition index and a
// name, kept in the given order.
CMagSurvey Survey(const std::vector<std::pair<int, std::string>>& lines) {
    CMagSurvey s;
    s.Acquisitions.resize(2);
    s.AcqAt(0)->Name = "Flight A";
    s.AcqAt(1)->Name = "Flight B";
    for (const auto& [acq, name] : lines) {
        SurveyLine l;
        l.AcqIndex = acq;
        l.Name = name;
        s.Lines.push_back(l);
    }
    return s;
}

std::vector<std::string> Names(const CMagSurvey& s) {
    std::vector<std::string> out;
    for (const auto& l : s.Lines) out.push_back(l.Name);
    return out;
}

TEST(DeleteDisplayedRows, RowsOfTheChosenAcquisitionOnly) {
    CMagSurvey s = Survey({{0, "a1"}, {1, "b1"}, {0, "a2"}, {1, "b2"}, {0, "a3"}, {0, "a4"}});
    const auto shown = LinesOfAcquisition(s, 0);  // a1 a2 a3 a4
    // Row 0 is the header, so the inclusive rows 2 to 3 are a2 and a3. They are removed from the
    // full list, and the other acquisition's lines stay in their places.
    ASSERT_TRUE(DeleteDisplayedRows(s, shown, 2, 3));
    EXPECT_EQ(Names(s), (std::vector<std::string>{"a1", "b1", "b2", "a4"}));
}

TEST(DeleteDisplayedRows, HeaderOrEmptyRowsDeleteNothing) {
    // Rows 1 to 4 hold the four lines. A range that reaches the header row 0 or goes past row 4
    // deletes nothing, not even its valid rows.
    for (auto [first, last] : {std::pair{0, 1}, {3, 5}, {5, 6}}) {
        CMagSurvey s = Survey({{0, "a1"}, {0, "a2"}, {0, "a3"}, {0, "a4"}});
        EXPECT_FALSE(DeleteDisplayedRows(s, LinesOfAcquisition(s, 0), first, last));
        EXPECT_EQ(s.Lines.size(), 4u);
    }
}

TEST(DeleteLines, CurrentAcquisitionOrAll) {
    CMagSurvey s = Survey({{0, "a1"}, {1, "b1"}, {0, "a2"}});
    // Each delete returns true only when a line went. Deleting all from an empty list, or deleting
    // acquisition 1 once b1 is gone, returns false.
    EXPECT_TRUE(DeleteLinesOfAcquisition(s, 0));
    EXPECT_EQ(Names(s), (std::vector<std::string>{"b1"}));
    EXPECT_TRUE(DeleteAllLines(s));
    EXPECT_FALSE(DeleteAllLines(s));
    EXPECT_FALSE(DeleteLinesOfAcquisition(s, 1));
}

TEST(LineCellEdits, NamesTrimmedCorrectionsRead) {
    CMagSurvey s = Survey({{1, "b1"}, {0, "a1"}, {1, "b2"}});
    const auto shown = LinesOfAcquisition(s, 1);
    struct Case {
        std::string text, name;
    } names[] = {{" \tNorth 7\t ", "North 7"}, {"\t\t", ""}, {"x", "x"}};
    // Names are trimmed of spaces and tabs on both sides. Whitespace-only text is accepted and
    // becomes an empty name.
    for (const auto& c : names) {
        ASSERT_TRUE(SetDisplayedLineName(s, shown, 2, c.text));
        EXPECT_EQ(s.Lines[2].Name, c.name);
    }
    struct Num {
        std::string text;
        double value;
    } numbers[] = {{" -3.25\t", -3.25}, {"", 0.0}, {"abc", 0.0}, {"12", 12.0}};
    // Corrections are read after trimming. Empty or unparsable text still succeeds and sets 0.
    for (const auto& c : numbers) {
        ASSERT_TRUE(SetDisplayedLineCorrection(s, shown, 1, c.text));
        EXPECT_EQ(s.Lines[0].LevelCorrection, c.value) << c.text;
    }
    // Row 3, past the two lines, and header row 0 are refused. The other acquisition's line keeps
    // its name.
    EXPECT_FALSE(SetDisplayedLineName(s, shown, 3, "empty row"));
    EXPECT_FALSE(SetDisplayedLineCorrection(s, shown, 0, "1"));
    EXPECT_EQ(s.Lines[1].Name, "a1");
}

TEST(LineTableRows, CellTexts) {
    // Acquisition index -1 belongs to no acquisition, so that row shows the current acquisition's
    // name.
    CMagSurvey s = Survey({{1, "L7"}, {-1, "L8"}});
    s.CurrentAcq = 0;
    s.Lines[0].StartIndex = 10;
    s.Lines[0].EndIndex = 250;
    s.Lines[0].LevelCorrection = -1.25;
    s.Lines[0].Azimuth = 359.96;
    s.Lines[0].Length = 1234.56;
    s.Lines[0].MedianMag = 48123.44;
    // Numbers show one decimal: -1.25 reads -1.2, and an azimuth of 359.96 reads 360.0 rather than
    // wrapping to 0.
    const auto rows = LineTableRows(s, {0, 1});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0],
              (LineTableRow{"Flight B", "L7", "10", "250", "-1.2", "360.0", "1234.6", "48123.4"}));
    EXPECT_EQ(rows[1][0], "Flight A");  // no acquisition index: the current acquisition
}

TEST(BatchLeveling, ProposalAndApplication) {
    CMagSurvey s = Survey({{0, "a"}, {0, "b"}, {1, "other"}, {0, "c"}, {0, "d"}});
    const double corrections[] = {-3.2, -1.0, 7.0, 0.0, 2.5};
    for (size_t i = 0; i < 5; ++i) s.Lines[i].LevelCorrection = corrections[i];
    const auto shown = LinesOfAcquisition(s, 0);
    // The proposal takes the largest positive and the most negative correction among the shown
    // lines only, ignoring 7.0 of the other acquisition.
    const auto p = BatchLevelingProposal(s, shown);
    EXPECT_EQ(p.Positive, 2.5);
    EXPECT_EQ(p.Negative, -3.2);
    // Negative corrections take the proposed negative value, while zero and positive ones take the
    // positive value. So b's -1 becomes -3.2 and c's 0 becomes 2.5.
    ASSERT_TRUE(ApplyBatchLeveling(s, shown, p.Positive, p.Negative));
    const double expected[] = {-3.2, -3.2, 7.0, 2.5, 2.5};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(s.Lines[i].LevelCorrection, expected[i]) << i;
    // The pair -1, -1 is refused and no correction changes.
    EXPECT_FALSE(ApplyBatchLeveling(s, shown, -1.0, -1.0));
    EXPECT_EQ(s.Lines[0].LevelCorrection, -3.2);
}

TEST(BatchLeveling, OneSignOnlyProposesZeroForTheOther) {
    CMagSurvey s = Survey({{0, "a"}, {0, "b"}});
    s.Lines[0].LevelCorrection = -2.0;
    s.Lines[1].LevelCorrection = -5.0;
    // With only negative corrections the positive proposal is 0, and an empty selection proposes 0
    // for both.
    auto p = BatchLevelingProposal(s, {0, 1});
    EXPECT_EQ(p.Positive, 0.0);
    EXPECT_EQ(p.Negative, -5.0);
    p = BatchLevelingProposal(s, {});
    EXPECT_EQ(p.Positive, 0.0);
    EXPECT_EQ(p.Negative, 0.0);
}

}  // namespace
}  // namespace kv
