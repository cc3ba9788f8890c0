// The document's quality-control commands: disabling the readings out of tolerance is one
// record edit that Undo takes back.
#include <gtest/gtest.h>

#include "document/KelvorateDoc.h"

namespace kv {
namespace {

TEST(DocQualityControl, OutOfSpecReadingsAreDisabledInOneUndoableStep) {
    CKelvorateDoc doc;
    CMagAcq acq;
    for (int i = 0; i < 60; ++i) {
        CMagRecord r;
        r.TimeSeconds = 1750152600 + i / 10;
        r.Milliseconds = static_cast<std::uint16_t>(i % 10 * 100);
        r.Mag = i == 30 ? 101.0f : 100.0f;  // one 1 nT spike
        r.MagValid = true;
        r.LocalY = 0.5f * i;
        acq.Records.push_back(r);
    }
    doc.Survey.Acquisitions.push_back(acq);
    doc.Survey.CurrentAcq = 0;
    EXPECT_EQ(doc.QualityControl({}).Survey.FourthDifference.OutOfSpec, 5);
    EXPECT_EQ(doc.DisableOutOfSpecReadings({}), 5);
    EXPECT_TRUE(doc.IsModified());
    const auto& records = doc.Survey.Acquisitions.front().Records;
    for (int i = 0; i < 60; ++i) EXPECT_EQ(records[i].MagValid, i < 28 || i > 32) << i;
    // Nothing left out of tolerance: the neighbours now see no spike.
    EXPECT_EQ(doc.DisableOutOfSpecReadings({}), 0);
    doc.UndoRecordEdit();
    for (int i = 0; i < 60; ++i) EXPECT_TRUE(records[i].MagValid) << i;
}

}  // namespace
}  // namespace kv
