// The sentence store of a record array: texts of every length form, records moved, sorted,
// erased and copied between arrays keep their own sentences.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "model/AcqReshape.h"
#include "model/ArchiveStream.h"
#include "model/RecordArray.h"

namespace kv {
namespace {

// The two sentence texts that one record carries.
struct Pair {
    std::string Gga, Rmc;
};

// The cases are both texts empty, one of them empty, 254 and 255 characters on each side of the
// one-byte prefix limit, a 70000-character text, and UTF-8 bytes. The vector is static so that
// every call returns the same object, and tests can look up a record's pair by index.
const std::vector<Pair>& Pairs() {
    static const std::vector<Pair> pairs = {
        {"", ""},
        {"$GNGGA,1", ""},
        {"", "$GNRMC,2"},
        {"$GNGGA,123519.00,3351.12,S,15112.34,E,1,12,0.9,120.5,M,22.25,M,,*47", "$GNRMC,3"},
        {std::string(254, 'a'), std::string(255, 'b')},  // last one-byte and first 3-byte prefix
        {std::string(70000, 'c'), "x"},                  // 7-byte prefix
        {"M\xC3\xBCll", "\xE8\xA9\xA6"},                 // UTF-8
    };
    return pairs;
}

// Record i gets Mag = i, so its pair can still be found after the records are reordered.
RecordArray Filled() {
    RecordArray records(Pairs().size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        records[i].Mag = static_cast<float>(i);
        records.SetSentences(i, Pairs()[i].Gga, Pairs()[i].Rmc);
    }
    return records;
}

// Looks up the expected pair through each record's Mag rather than its position, so the check
// still holds after reversing, erasing or copying.
void ExpectPairsByMag(const RecordArray& records) {
    for (std::size_t i = 0; i < records.size(); ++i) {
        const Pair& want = Pairs()[static_cast<std::size_t>(records[i].Mag)];
        EXPECT_EQ(records.GgaSentence(i), want.Gga) << i;
        EXPECT_EQ(records.RmcSentence(i), want.Rmc) << i;
    }
}

TEST(RecordArray, EveryLengthFormReadsBack) {
    const RecordArray records = Filled();
    ExpectPairsByMag(records);
    EXPECT_EQ(records[0].SentencesAt, 0u) << "two empty sentences take no room";
    const RecordArray defaulted(3);
    EXPECT_EQ(defaulted.GgaSentence(2), "");
}

// The save copies a pair of ASCII texts as it is stored: it must be the archive's own form.
TEST(RecordArray, StoredFormIsTheProjectFileForm) {
    const RecordArray records = Filled();
    // Skips index 0, which stores nothing, and the last pair, which is not ASCII.
    for (std::size_t i = 1; i + 1 < records.size(); ++i) {
        ArchiveWriter w;
        w.PutText(Pairs()[i].Gga);
        w.PutText(Pairs()[i].Rmc);
        const std::vector<std::uint8_t> bytes = w.TakeBytes();
        // The stored bytes at the record's place must equal two PutText calls in the order GGA
        // then RMC.
        const std::string_view stored = records.Sentences.Encoded(records[i].SentencesAt);
        EXPECT_EQ(std::string(stored), std::string(bytes.begin(), bytes.end())) << i;
    }
}

TEST(RecordArray, SortEraseCopyAndCompactKeepEachRecordsSentences) {
    RecordArray records = Filled();
    std::reverse(records.begin(), records.end());
    ExpectPairsByMag(records);
    records.erase(records.begin() + 1);
    // Compacting after the erase must not move the place of any remaining record away from its own
    // text.
    records.CompactSentences();
    ExpectPairsByMag(records);

    RecordArray other;
    // The range is half open. With 7 records reduced to 6, this appends records 1 to 5, which is 5
    // records, and the next call adds 2 more, giving 7 = 6 + 1 as asserted.
    other.AppendFrom(records, 1, records.size());
    other.AppendFrom(other, 0, 2);  // from itself, while its store grows
    ASSERT_EQ(other.size(), records.size() + 1);
    ExpectPairsByMag(other);

    const RecordArray copy = other;
    // Clearing the original leaves its store at 0 bytes, while the copy still reads its own
    // sentences.
    other.clear();
    ExpectPairsByMag(copy);
    EXPECT_EQ(other.Sentences.Bytes(), 0u);
}

TEST(RecordArray, SplitAndCombineCarryTheSentences) {
    CMagSurvey survey;
    CMagAcq& acq = survey.Acquisitions.emplace_back();
    acq.Records = Filled();
    survey.CurrentAcq = 0;
    // The records are split into three acquisitions, and each part must read the same sentences
    // through its own store.
    ASSERT_TRUE(SplitCurrentAcquisition(survey, 3, true));
    ASSERT_EQ(survey.Acquisitions.size(), 3u);
    for (const CMagAcq& part : survey.Acquisitions) ExpectPairsByMag(part.Records);
    ASSERT_TRUE(CombineAcquisitions(survey));
    ExpectPairsByMag(survey.Acquisitions.front().Records);
}

TEST(SentenceStore, AppendedStoreShiftsItsPlaces) {
    SentenceStore a, b;
    const std::uint64_t first = a.Add("g1", "r1");
    const std::uint64_t second = b.Add("g2", "r2");
    // Places from b must be moved by the returned shift. Appending into an empty store returns 0,
    // so places that were valid in the appended store still hold.
    const std::uint64_t shift = a.Append(std::move(b));
    EXPECT_EQ(a.Get(first).Gga, "g1");
    EXPECT_EQ(a.Get(second + shift).Rmc, "r2");
    EXPECT_EQ(b.Bytes(), 0u);
    SentenceStore empty;
    EXPECT_EQ(empty.Append(std::move(a)), 0u) << "an empty store takes the other over";
    EXPECT_EQ(empty.Get(first).Rmc, "r1");
}

}  // namespace
}  // namespace kv
