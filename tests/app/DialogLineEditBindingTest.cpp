// The line edit selection dialog on the document's selection model: opened from the map's band,
// segments chosen in the table, the action carried out on confirmation.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "DialogTestSupport.h"
#include "app/dialogs/DialogRunners.h"
#include "app/dialogs/LineEditSelDlg.h"
#include "app/framework/VexGrid.h"
#include "document/DocMouseEdit.h"
#include "document/KelvorateDoc.h"

namespace kv {
namespace {

constexpr int kSegmentRecords = 30;

// A flight due north, a reading every metre and 0.1 s, pausing 5 s after readings 29 and 59: three
// segments of 30 readings; the band covers all of them.
class LineEditBinding : public ::testing::Test {
protected:
    void SetUp() override {
        CMagAcq flight;
        flight.Name = std::string(1, 'A');
        CMagAcq& acq = doc_.Survey.Acquisitions.emplace_back(std::move(flight));
        long long tenths = 0;  // time in tenths of a second
        for (int i = 0; i < 3 * kSegmentRecords; ++i) {
            CMagRecord r;
            r.MagValid = true;
            r.LocalY = static_cast<float>(i);
            if (i > 0) tenths += i % kSegmentRecords == 0 ? 50 : 1;
            r.TimeSeconds = 1700000000 + tenths / 10;
            r.Milliseconds = static_cast<int>(tenths % 10) * 100;
            acq.Records.push_back(r);
        }
        doc_.Survey.CurrentAcq = 0;
        doc_.AdvancedEdit = true;
        doc_.MapView.ClickEast = doc_.MapView.ClickEast2 = 0.0;
        doc_.MapView.ClickNorth = -1.0;
        doc_.MapView.ClickNorth2 = 3.0 * kSegmentRecords;
        BuildSelection(doc_);
    }
    // Opens the dialog in `editMode`, ctrl-clicks the table rows given and confirms.
    bool Confirm(int editMode, std::vector<int> rows) {
        test::WhenModal<CLineEditSelDlg>([rows](CLineEditSelDlg* d) {
            CVexGrid* table = d->SegmentTable();
            EXPECT_EQ(table->CellText(3, 5), "30");
            table->clearSelection();
            for (int row : rows) {
                const QPoint at = table->visualItemRect(table->item(row - 1, 2)).center();
                QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::ControlModifier, at);
            }
            test::PressOk(d);
        });
        return RunLineEditSelectionDialog(doc_, editMode, &window_);
    }
    CKelvorateDoc doc_;
    QWidget window_;
};

TEST_F(LineEditBinding, AddSegments1And3ToALine) {
    ASSERT_TRUE(Confirm(3, {1, 3}));
    ASSERT_EQ(doc_.Survey.Lines.size(), 1u);
    EXPECT_EQ(doc_.Survey.Lines[0].StartIndex, 0);
    EXPECT_EQ(doc_.Survey.Lines[0].EndIndex, 3 * kSegmentRecords - 1);
}

TEST_F(LineEditBinding, DisableOnlyTheMiddleSegment) {
    ASSERT_TRUE(Confirm(1, {2}));
    const RecordArray& r = doc_.Survey.Acquisitions.front().Records;
    EXPECT_TRUE(r[kSegmentRecords - 1].MagValid);
    EXPECT_FALSE(r[kSegmentRecords].MagValid);
    EXPECT_FALSE(r[2 * kSegmentRecords - 1].MagValid);
    EXPECT_TRUE(r[2 * kSegmentRecords].MagValid);
}

TEST_F(LineEditBinding, NoBandNoDialog) {
    doc_.MapView.Selection.clear();
    doc_.MapView.SelectionEast.clear();
    EXPECT_FALSE(RunLineEditSelectionDialog(doc_, 1, &window_));
}

}  // namespace
}  // namespace kv
