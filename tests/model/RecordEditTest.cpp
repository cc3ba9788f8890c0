/*
 * Tests the enabling and disabling of records in an acquisition, together with undo and redo of a
 * batch of such edits. AcqOf and Pattern convert between a string of '1' and '0' and the records'
 * MagValid flags, so each test writes the states before and after as strings. A batch begins with
 * BeginUndoBatch. The set calls then append an entry to UndoList for each record whose state
 * changes, and UndoBatch and RedoBatch apply those entries. DeleteDisabledRecords is also checked:
 * it removes disabled records, clears the undo list, and drops the survey lines that point at that
 * acquisition.
 */
#include <gtest/gtest.h>

#include <string>

#include "model/RecordEdit.h"

namespace kv {
namespace {

// An acquisition whose record states are given as a pattern: '1' enabled, '0' disabled.
CMagAcq AcqOf(const std::string& pattern) {
    CMagAcq acq;
    for (char c : pattern) {
        CMagRecord r;
        r.MagValid = c == '1';
        acq.Records.push_back(r);
    }
    return acq;
}

std::string Pattern(const CMagAcq& acq) {
    std::string s;
    for (const CMagRecord& r : acq.Records) s += r.MagValid ? '1' : '0';
    return s;
}

// Includes the largest int, so no index is lost to the encoding.
TEST(RecordEdit, UndoEntriesKeepIndexAndDirectionForEveryRecord) {
    for (int index : {0, 1, 5, 2147483647}) {
        for (bool enabled : {false, true}) {
            const UndoEntry e = DecodeUndoEntry(EncodeUndoEntry(index, enabled));
            EXPECT_EQ(e.Index, index);
            EXPECT_EQ(e.BatchEnabled, enabled);
        }
    }
    // Entries of other records keep the plain signed form.
    EXPECT_EQ(EncodeUndoEntry(3, false), 3);
    EXPECT_EQ(EncodeUndoEntry(3, true), -3);
}

TEST(RecordEdit, BatchListsOnlyChangedRecordsAndUndoRestoresThem) {
    CMagAcq acq = AcqOf("1111011");
    BeginUndoBatch(acq);
    // The range is inclusive, covering records 3, 4 and 5. Record 4 is already disabled, so only 2
    // records change and only 3 and 5 are listed.
    EXPECT_EQ(SetRangeEnabled(acq, 3, 5, false), 2);
    EXPECT_EQ(acq.UndoList, (std::vector<int>{3, 5}));
    EXPECT_EQ(Pattern(acq), "1110001");
    UndoBatch(acq);
    EXPECT_EQ(Pattern(acq), "1111011");
    // Undo sets records back to their state before the batch rather than toggling them, so
    // applying it again changes nothing.
    UndoBatch(acq);  // a second undo changes nothing
    EXPECT_EQ(Pattern(acq), "1111011");
    RedoBatch(acq);
    EXPECT_EQ(Pattern(acq), "1110001");
    UndoBatch(acq);
    EXPECT_EQ(Pattern(acq), "1111011");
    EXPECT_EQ(acq.UndoList.size(), 2u) << "undo and redo leave the list";
}

TEST(RecordEdit, EnablingRecordZeroIsUndoneToDisabled) {
    CMagAcq acq = AcqOf("0010");
    BeginUndoBatch(acq);
    SetRangeEnabled(acq, 0, 1, true);
    EXPECT_EQ(Pattern(acq), "1110");
    UndoBatch(acq);
    EXPECT_EQ(Pattern(acq), "0010");
    RedoBatch(acq);
    EXPECT_EQ(Pattern(acq), "1110");
}

// Undo only enables records 4 and 1 again. The rest stay disabled by Disable All, which gives
// "010010".
TEST(RecordEdit, DisableAllAfterBatchThenUndoChangesOnlyTheBatch) {
    CMagAcq acq = AcqOf("111111");
    BeginUndoBatch(acq);
    SetRecordsEnabled(acq, {4, 1}, false);
    SetAllEnabled(acq, false);
    EXPECT_EQ(acq.UndoList, (std::vector<int>{4, 1})) << "Disable All adds no entry";
    UndoBatch(acq);
    EXPECT_EQ(Pattern(acq), "010010");
}

TEST(RecordEdit, RangesAndPositionsOutsideTheRecordsAreIgnored) {
    CMagAcq acq = AcqOf("111");
    // The range -5 to 10 is limited to 0 to 2, so 3 records change. A reversed range such as 2 to
    // 1 changes nothing, and positions -1, 3 and 99 are skipped.
    EXPECT_EQ(SetRangeEnabled(acq, -5, 10, false), 3);
    EXPECT_EQ(SetRangeEnabled(acq, 2, 1, true), 0);
    EXPECT_EQ(SetRecordsEnabled(acq, {-1, 3, 99}, true), 0);
    EXPECT_EQ(Pattern(acq), "000");
}

TEST(RecordEdit, StaleEntriesAreNeverApplied) {
    CMagAcq acq = AcqOf("101");
    // Entries 7 and -9 point past the 3 records and are skipped. Undo re-enables record 2, which
    // is already on, and disables record 0, giving "001". Redo then gives "100".
    acq.UndoList = {7, -9, 2, kUndoEnabledRecordZero};
    UndoBatch(acq);
    EXPECT_EQ(Pattern(acq), "001");
    RedoBatch(acq);
    EXPECT_EQ(Pattern(acq), "100");
}

TEST(RecordEdit, DeleteDisabledRecords) {
    struct Case {
        const char* name;
        std::string before;
        bool removed;
        std::string after;
    };
    const Case cases[] = {
        {"none disabled", "111", false, "111"},
        {"some disabled", "10110", true, "111"},
        {"all disabled", "000", true, ""},
        {"no records", "", false, ""},
    };
    for (const Case& c : cases) {
        std::list<CMagAcq> acqs;
        CMagAcq& target = acqs.emplace_back(AcqOf(c.before));
        CMagAcq& other = acqs.emplace_back(AcqOf("10"));
        target.UndoList = {1};
        std::vector<SurveyLine> lines(4);
        lines[0].Acquisition = &target;
        lines[0].StartIndex = 10;
        lines[1].Acquisition = &other;
        lines[1].StartIndex = 11;
        lines[2].Acquisition = &target;
        lines[3].Acquisition = &other;
        lines[3].StartIndex = 13;

        EXPECT_EQ(DeleteDisabledRecords(target, lines), c.removed) << c.name;
        EXPECT_EQ(Pattern(target), c.after) << c.name;
        EXPECT_EQ(target.RecordsDeleted, c.removed) << c.name;
        EXPECT_EQ(target.UndoList.empty(), c.removed) << c.name;
        if (c.removed) {
            ASSERT_EQ(lines.size(), 2u) << c.name;
            EXPECT_EQ(lines[0].StartIndex, 11);
            EXPECT_EQ(lines[1].StartIndex, 13);
        } else {
            EXPECT_EQ(lines.size(), 4u) << c.name;
        }
        EXPECT_EQ(Pattern(other), "10") << c.name;
    }
}

TEST(RecordEdit, DeleteKeepsTheOrderAndValuesOfKeptRecords) {
    CMagAcq acq = AcqOf("10101");
    for (std::size_t i = 0; i < acq.Records.size(); ++i) {
        acq.Records[i].Mag = static_cast<float>(i);
        acq.Records.SetSentences(i, std::to_string(i), {});
    }
    std::vector<SurveyLine> lines;
    // From "10101" the kept records are 0, 2 and 4, in order, so position 1 holds Mag 2 and
    // position 2 holds the sentence "4".
    ASSERT_TRUE(DeleteDisabledRecords(acq, lines));
    ASSERT_EQ(acq.Records.size(), 3u);
    EXPECT_EQ(acq.Records[1].Mag, 2.0f);
    EXPECT_EQ(acq.Records.GgaSentence(2), "4");
}

}  // namespace
}  // namespace kv
