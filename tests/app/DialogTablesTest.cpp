// The dialogs built around a table: the line definition, the image's colour table and the line
// edit selection's segments.
#include <gtest/gtest.h>

#include <QColorDialog>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QSignalSpy>

#include "DialogTestSupport.h"
#include "app/dialogs/DialogRunners.h"
#include "app/dialogs/ImgDisplayDlg.h"
#include "app/dialogs/LineDefineDlg.h"
#include "app/dialogs/LineEditSelDlg.h"
#include "app/dialogs/SetImgClrLvlDlg.h"
#include "app/framework/VexGrid.h"

namespace kv {
namespace {

// Double-clicks a grid cell (row >= 1) or a header cell (row 0) and lets queued work run.
void DoubleClickCell(CVexGrid* grid, int row, int column) {
    // Row 0 is the grid's header, so it is hit on the horizontal header's viewport at the middle
    // of the column's section; a data row r is the table item at index r - 1, because item rows
    // start below the header.
    if (row == 0) {
        QHeaderView* h = grid->horizontalHeader();
        const QPoint at(h->sectionViewportPosition(column) + h->sectionSize(column) / 2,
                        h->height() / 2);
        QTest::mouseDClick(h->viewport(), Qt::LeftButton, {}, at);
    } else {
        const QPoint at = grid->visualItemRect(grid->item(row - 1, column)).center();
        // The plain click first makes the cell current, as a user's click would, so the
        // double-click that follows lands on a selected cell.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    }
    QApplication::processEvents();
}

// Types into a grid cell as a user does: select it, F2, text, Return.
void EditCell(CVexGrid* grid, int row, int column, const QString& text) {
    // Same row mapping as DoubleClickCell: grid row r is table item row r - 1, and row 0 cannot be
    // edited this way.
    const QPoint at = grid->visualItemRect(grid->item(row - 1, column)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    // F2 is the edit key of Qt item views; when the grid refuses to edit the cell no line editor
    // appears, and the early return below leaves the cell untouched so the test's own checks show
    // the refusal.
    QTest::keyClick(grid, Qt::Key_F2);
    auto* editor = grid->viewport()->findChild<QLineEdit*>();
    if (!editor) return;  // editing refused
    editor->setText(text);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    // A second pass lets work queued while the first pass ran, such as the table being rebuilt
    // from the survey after the commit, finish before the caller checks.
    QApplication::processEvents();
}

// Builds one line of acquisition `acq`, pointing at it through AcqAt; lines of acquisition 0 head
// at azimuth 0 and those of any other at 180.
SurveyLine Line(CMagSurvey& s, int acq, const char* name, double correction, double median) {
    SurveyLine l;
    l.AcqIndex = acq;
    l.Acquisition = s.AcqAt(acq);
    l.Name = name;
    l.LevelCorrection = correction;
    l.MedianMag = median;
    l.Azimuth = acq == 0 ? 0.0 : 180.0;
    return l;
}

// Acquisitions "A" and "B" with their lines interleaved in the survey: A1 B1 A2 B2 A3 A4.
class LineDefinition : public ::testing::Test {
protected:
    void SetUp() override {
        CMagSurvey& s = doc_.Survey;
        s.Acquisitions.emplace_back().Name = "A";
        s.Acquisitions.emplace_back().Name = "B";
        s.CurrentAcq = 0;
        // A's corrections are -3.2, -1.0, 0.0 and 2.5, and both B lines hold 7, so the batch test
        // can show B untouched. The interleaving means a table row of A is not its survey index:
        // A's third row, A3, is Lines[4].
        s.Lines = {Line(s, 0, "A1", -3.2, 100), Line(s, 1, "B1", 7, 200),
                   Line(s, 0, "A2", -1.0, 101), Line(s, 1, "B2", 7, 201),
                   Line(s, 0, "A3", 0.0, 102),  Line(s, 0, "A4", 2.5, 103)};
        // The dialog works on the model OpenLineDefinition gives for the document, and is shown so
        // that the mouse helpers click on a laid-out grid.
        dialog_ = std::make_unique<CLineDefineDlg>(doc_, *OpenLineDefinition(doc_), nullptr);
        dialog_->show();
        table_ = dialog_->LineTable();
    }
    // Names in survey order, the order deletions and renames are checked against.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const SurveyLine& l : doc_.Survey.Lines) names.push_back(l.Name);
        return names;
    }
    CKelvorateDoc doc_;
    std::unique_ptr<CLineDefineDlg> dialog_;
    CVexGrid* table_ = nullptr;
};

TEST_F(LineDefinition, OpensOnTheCurrentAcquisitionsLines) {
    EXPECT_EQ(dialog_->windowTitle(), "Line Definition");
    EXPECT_EQ(table_->GridColumns(), 9);
    EXPECT_EQ(table_->GridRows(), 1 + 4 + 8);  // header, A's four lines, eight empty rows
    EXPECT_EQ(table_->CellText(0, 5), "Leveling Correct Mag(nT)");
    EXPECT_EQ(table_->CellText(2, 1), "A");
    EXPECT_EQ(table_->CellText(2, 2), "A2");
    EXPECT_EQ(table_->CellText(2, 5), "-1.0");
    // Width checks cover only the first two columns: the row-number column at 40 and the "Acq. ID"
    // column at 150.
    EXPECT_EQ(table_->GridColumnWidth(0), 40);
    EXPECT_EQ(table_->GridColumnWidth(1), 150);
    auto* combo = dialog_->findChild<QComboBox*>(QStringLiteral("lineList"));
    // The list holds A, B and then "All Acquisitions", so index 2 shows every acquisition's lines:
    // 1 header + 6 lines + 8 empty rows.
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(2), "All Acquisitions");
    combo->setCurrentIndex(2);
    EXPECT_EQ(table_->GridRows(), 1 + 6 + 8);
}

TEST_F(LineDefinition, CellEdits) {
    // Surrounding spaces and tabs are trimmed before the name is stored; row 1 is A1, which is
    // Lines[0].
    EditCell(table_, 1, 2, QStringLiteral(" \tNorth 1\t "));
    EXPECT_EQ(doc_.Survey.Lines[0].Name, "North 1");
    // Row 3 of A's table is A3, which sits at Lines[4] because B's lines are interleaved.
    EditCell(table_, 3, 5, QStringLiteral("4.25"));
    EXPECT_EQ(doc_.Survey.Lines[4].LevelCorrection, 4.25);
    // Row 2 is A2, Lines[2].
    EditCell(table_, 2, 5, QStringLiteral("n/a"));  // unreadable: 0
    EXPECT_EQ(doc_.Survey.Lines[2].LevelCorrection, 0.0);
    EXPECT_EQ(table_->CellText(2, 5), "0.0");      // the table is rebuilt from the survey
    EditCell(table_, 1, 3, QStringLiteral("99"));  // "Start Rec." refuses editing
    EXPECT_EQ(doc_.Survey.Lines[0].StartIndex, 0);
    EditCell(table_, 6, 2, QStringLiteral("ghost"));  // an empty row: its "Acq. ID" is empty
    EXPECT_EQ(Names(), (std::vector<std::string>{"North 1", "B1", "A2", "B2", "A3", "A4"}));
    EXPECT_EQ(table_->CellText(6, 2), "");
}

TEST_F(LineDefinition, EditsOfLinesWithoutAnAcquisitionNameAreIgnored) {
    // Clearing A's name and switching the list to all and back rebuilds the table, so its "Acq.
    // ID" cells show the empty name.
    doc_.Survey.Acquisitions.front().Name.clear();
    dialog_->findChild<QComboBox*>(QStringLiteral("lineList"))->setCurrentIndex(2);
    dialog_->findChild<QComboBox*>(QStringLiteral("lineList"))->setCurrentIndex(0);
    EXPECT_EQ(table_->CellText(1, 1), "");
    // The row still shows A1, yet the rename is not written to the survey.
    EditCell(table_, 1, 2, QStringLiteral("renamed"));
    EXPECT_EQ(doc_.Survey.Lines[0].Name, "A1");
}

TEST_F(LineDefinition, DeletingRows2To3OfOneAcquisition) {
    // Rows 2 to 3 across all eight data columns are A2 and A3, which are Lines[2] and Lines[4]; B1
    // and B2 between them stay.
    table_->SelectCellRange(2, 1, 3, 8);
    QString question;
    test::AnswerMessageBox(&question, QMessageBox::Yes);
    test::ClickButton(dialog_.get(), "delete");
    EXPECT_EQ(question, "Do You Want Delete Selected Line(s)?");
    EXPECT_EQ(Names(), (std::vector<std::string>{"A1", "B1", "B2", "A4"}));
    // With A2 and A3 gone, A4 moves up to A's second row, and A's rows 3 and 4 are now empty.
    EXPECT_EQ(table_->CellText(2, 2), "A4");

    // A selection reaching into the empty rows deletes nothing and asks nothing.
    table_->SelectCellRange(2, 1, 4, 1);
    test::ClickButton(dialog_.get(), "delete");
    EXPECT_EQ(doc_.Survey.Lines.size(), 4u);
    // Answering No keeps the lines.
    table_->SelectCellRange(1, 1, 1, 1);
    // No text pointer is given: only the answer matters here.
    test::AnswerMessageBox(nullptr, QMessageBox::No);
    test::ClickButton(dialog_.get(), "delete");
    EXPECT_EQ(doc_.Survey.Lines.size(), 4u);
}

TEST_F(LineDefinition, BatchLevelingProposesAndSetsBothDirections) {
    // A's corrections are {-3.2, -1.0, 0.0, 2.5}; B's lines are not shown and keep theirs.
    QString plus, minus, caption;
    // The watcher has to be set before the click, since the click opens the dialog modally and
    // does not return until it closes.
    test::WhenModal<CSetImgClrLvlDlg>([&](CSetImgClrLvlDlg* d) {
        caption = d->windowTitle();
        plus = d->findChild<QLineEdit*>(QStringLiteral("first"))->text();
        minus = d->findChild<QLineEdit*>(QStringLiteral("second"))->text();
        test::PressOk(d);
    });
    test::ClickButton(dialog_.get(), "batchLeveling");
    EXPECT_EQ(caption, "Batch Set Leveling Value");
    // The proposals are the largest and smallest corrections shown: 2.5 from A4 and -3.2 from A1.
    EXPECT_EQ(plus, "2.5");
    EXPECT_EQ(minus, "-3.2");
    std::vector<double> corrections;
    for (const SurveyLine& l : doc_.Survey.Lines) corrections.push_back(l.LevelCorrection);
    // Accepting sets each negative A correction to the minus value and each other one to the plus
    // value: A2's -1.0 becomes -3.2 and A3's 0.0 becomes 2.5, while both B lines keep 7.
    EXPECT_EQ(corrections, (std::vector<double>{-3.2, 7, -3.2, 7, 2.5, 2.5}));

    // The header cell opens the same dialog.
    bool opened = false;
    test::WhenModal<CSetImgClrLvlDlg>([&](CSetImgClrLvlDlg* d) {
        opened = true;
        // Rejecting closes the dialog without any change to the survey.
        d->reject();
    });
    // Column 5 of the header is "Leveling Correct Mag(nT)".
    DoubleClickCell(table_, 0, 5);
    EXPECT_TRUE(opened);
}

TEST_F(LineDefinition, RemoveMedianLevelsEveryLineAndDisablesBatchChanges) {
    auto* batch = dialog_->findChild<QPushButton*>(QStringLiteral("batchLeveling"));
    EXPECT_TRUE(batch->isEnabled());
    test::ClickButton(dialog_.get(), "removeMedian");
    EXPECT_TRUE(doc_.Survey.RemoveMedian);
    EXPECT_FALSE(batch->isEnabled());
    // Every line in the survey is checked, B's included, though only A's are shown: A1's
    // correction becomes -100, B1's -200.
    for (const SurveyLine& l : doc_.Survey.Lines) EXPECT_EQ(l.LevelCorrection, -l.MedianMag);
    // Choosing a single acquisition and closing makes it current.
    dialog_->findChild<QComboBox*>(QStringLiteral("lineList"))->setCurrentIndex(1);
    // Index 1 of the list is B, so closing with that choice makes acquisition 1 current.
    CloseLineDefinition(doc_, dialog_->Choice());
    EXPECT_EQ(doc_.Survey.CurrentAcq, 1);
}

class ImageDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        doc_.Survey.Acquisitions.emplace_back().Name = "A";
        doc_.Survey.CurrentAcq = 0;
        doc_.Survey.PlotType = 4;
        doc_.Images[0].ValueMin = 0;
        doc_.Images[0].ValueMax = 120;
        ImageDisplayModel model = *OpenImageDisplay(doc_);
        // With a value range of 0 to 120 the default table has twelve rows of levels: Levels[1] is
        // 10 and row 12 shows 110.
        doc_.DefaultImageColors(model);
        dialog_ = std::make_unique<CImgDisplayDlg>(doc_, model, nullptr);
        dialog_->show();
        grid_ = dialog_->ColorGrid();
    }
    // Runs "Set Color Level..." with the two values; returns the refusal message, if any.
    QString SetRange(const QString& low, const QString& high) {
        // Held by a shared pointer so that the copy of the lambda the watcher keeps can still
        // write to it whenever it fires.
        auto message = std::make_shared<QString>();
        test::WhenModal<CSetImgClrLvlDlg>([=](CSetImgClrLvlDlg* d) {
            EXPECT_EQ(d->windowTitle(), "Set Color Range");
            test::TypeInto(d, "first", low);
            test::TypeInto(d, "second", high);
            // Passing the range dialog as `except` makes this watcher give up once that dialog
            // closes, so an accepted range leaves no watcher behind for later message boxes.
            test::AnswerMessageBox(message.get(), QMessageBox::Ok, d);
            test::PressOk(d);
            // A refused range keeps the dialog open on its message; rejecting it lets the modal
            // call return.
            if (d->isVisible()) d->reject();
        });
        test::ClickButton(dialog_.get(), "setColorLevel");
        return *message;
    }
    CKelvorateDoc doc_;
    std::unique_ptr<CImgDisplayDlg> dialog_;
    CVexGrid* grid_ = nullptr;
};

TEST_F(ImageDisplay, ColorTableCells) {
    EXPECT_EQ(grid_->GridRows(), 13);
    EXPECT_EQ(grid_->CellText(0, 1), "    Color");
    EXPECT_EQ(grid_->CellText(0, 2), "  Color Level...");
    EXPECT_EQ(grid_->CellBackground(1, 1), QColor(0, 0, 153));
    EXPECT_EQ(grid_->CellText(12, 2), "110.00000");
    // Row 2 holds Levels[1]; the leading space and the trailing tab are trimmed before the number
    // is read.
    EditCell(grid_, 2, 2, QStringLiteral(" 12.5\t"));
    EXPECT_EQ(dialog_->Model().Levels[1], 12.5);
    EditCell(grid_, 2, 1, QStringLiteral("text"));  // colour cells take no text
    EXPECT_EQ(grid_->CellText(2, 1), "");

    test::WhenModal<QColorDialog>([](QColorDialog* d) {
        // Row 3's default colour is Colors[2].
        EXPECT_EQ(d->currentColor(), QColor(0, 127, 255));
        d->setCurrentColor(QColor(10, 20, 30));
        d->accept();
    });
    DoubleClickCell(grid_, 3, 1);
    // Colours are packed as 0xRRGGBB: red 10 gives 0x0A, green 20 gives 0x14, blue 30 gives 0x1E.
    EXPECT_EQ(dialog_->Model().Colors[2], 0x0A141Eu);
    EXPECT_EQ(grid_->CellBackground(3, 1), QColor(10, 20, 30));

    test::ClickButton(dialog_.get(), "reverseColor");
    // After reversing, the first row holds red, in the model and as the cell's background.
    EXPECT_EQ(dialog_->Model().Colors[0], 0xFF0000u);
    EXPECT_EQ(grid_->CellBackground(1, 1), QColor(255, 0, 0));
    test::ClickButton(dialog_.get(), "defaultTable");
    // The default table restores the colours and also the levels, so Levels[1] drops from the
    // edited 12.5 back to 10.
    EXPECT_EQ(dialog_->Model().Colors[0], 0x000099u);
    EXPECT_EQ(dialog_->Model().Levels[1], 10.0);
}

TEST_F(ImageDisplay, SetColorRangeExchangesOrRefuses) {
    // Values given high-first are exchanged, so the range becomes 10 to 50 with no message.
    EXPECT_EQ(SetRange(QStringLiteral("50"), QStringLiteral("10")), "");
    EXPECT_EQ(dialog_->Model().Levels.front(), 10.0);
    EXPECT_EQ(dialog_->Model().Levels.back(), 50.0);
    EXPECT_EQ(grid_->CellText(12, 2), "50.00000");
    // Equal values are refused, and the top level stays 50.
    EXPECT_EQ(SetRange(QStringLiteral("20"), QStringLiteral("20")),
              " Max. level should greater than min. level!");
    EXPECT_EQ(dialog_->Model().Levels.back(), 50.0);
}

TEST_F(ImageDisplay, GridSettingsAndTheirRanges) {
    // 11 is just above the allowed 1 to 10, so OK is refused and the dialog stays visible.
    test::TypeInto(dialog_.get(), "idwPower", QStringLiteral("11"));
    QString message;
    test::AnswerMessageBox(&message, QMessageBox::Ok, dialog_.get());
    test::PressOk(dialog_.get());
    EXPECT_EQ(message, "Enter an integer between 1 and 10.");
    EXPECT_TRUE(dialog_->isVisible());
    test::TypeInto(dialog_.get(), "idwPower", QStringLiteral("3"));
    // 0.0999 is just below the 0.1 minimum.
    test::TypeInto(dialog_.get(), "resampleSpace", QStringLiteral("0.0999"));
    test::AnswerMessageBox(&message, QMessageBox::Ok, dialog_.get());
    test::PressOk(dialog_.get());
    EXPECT_EQ(message, "Enter a number between 0.1 and 10000.");
    test::TypeInto(dialog_.get(), "resampleSpace", QStringLiteral("4"));
    const auto radios =
        dialog_->findChild<QGroupBox*>(QStringLiteral("resolution"))->findChildren<QRadioButton*>();
    // The fourth resolution radio button stands for 512.
    test::Click(radios.at(3));
    test::PressOk(dialog_.get());
    // Applying copies the model's settings into image 0 and marks it for regridding.
    ApplyImageDisplay(doc_, dialog_->Model());
    EXPECT_EQ(doc_.Images[0].Resolution, 512);
    EXPECT_EQ(doc_.Images[0].IdwPower, 3);
    EXPECT_EQ(doc_.Images[0].ResampleSpace, 4.0);
    EXPECT_TRUE(doc_.Images[0].NeedsRegrid);
}

// Segment 2 is the longest, at 300.0 against 120.0 for the others; LongestRow is a grid row, with
// 1 as the first data row, so row 2 is preselected.
LineEditSelView ThreeSegments() {
    LineEditSelView v;
    v.WindowTitle = "Add Data To Line";
    v.DefaultButtonText = "Add Sel. To Line";
    v.AllButtonText = "Add All to Line";
    for (int i = 1; i <= 3; ++i)
        v.Rows.push_back({std::to_string(i), i == 2 ? "300.0" : "120.0", "09:30:00.000", "60.000",
                          "15.0", "601", "0.500", "0.10000"});
    v.LongestRow = 2;
    return v;
}

TEST(LineEditSelection, LongestSegmentPreselectedAndGapFactorRange) {
    int recalculated = 0;
    CLineEditSelDlg dialog(
        ThreeSegments(),
        [&](int gap, double, LineEditSelView& view) {
            ++recalculated;
            EXPECT_EQ(gap, 1000);
            view.Rows.pop_back();
            view.LongestRow = 1;
        },
        nullptr);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Add Data To Line");
    EXPECT_EQ(dialog.findChild<QPushButton*>(QStringLiteral("ok"))->text(), "Add Sel. To Line");
    EXPECT_EQ(dialog.findChild<QPushButton*>(QStringLiteral("applyAll"))->text(),
              "Add All to Line");
    CVexGrid* table = dialog.SegmentTable();
    EXPECT_EQ(table->GridRows(), 1 + 3 + 8);
    EXPECT_EQ(table->CellText(0, 0), "No. Seg");
    // The whole longest row is selected, from column 1 through column 7.
    EXPECT_TRUE(table->IsCellSelected(2, 1));
    EXPECT_TRUE(table->IsCellSelected(2, 7));
    EXPECT_FALSE(table->IsCellSelected(1, 1));

    // 0 and 1001 lie just outside 1 to 1000; each is refused with a message and never reaches the
    // callback.
    for (const char* bad : {"0", "1001"}) {
        QString message;
        test::TypeInto(&dialog, "gapFactor", QString::fromLatin1(bad));
        test::AnswerMessageBox(&message, QMessageBox::Ok, &dialog);
        test::ClickButton(&dialog, "recalculate");
        EXPECT_EQ(message, "Enter an integer between 1 and 1000.") << bad;
    }
    EXPECT_EQ(recalculated, 0);
    test::TypeInto(&dialog, "gapFactor", QStringLiteral("1000"));
    test::ClickButton(&dialog, "recalculate");
    EXPECT_EQ(recalculated, 1);
    // The dropped segment leaves row 3 empty, and the new longest row is selected.
    EXPECT_EQ(table->CellText(3, 0), "");
    EXPECT_TRUE(table->IsCellSelected(1, 3));
}

TEST(LineEditSelection, ChoosingSegments1And3) {
    CLineEditSelDlg dialog(ThreeSegments(), {}, nullptr);
    dialog.show();
    CVexGrid* table = dialog.SegmentTable();
    // Table item rows 0 and 2 are grid rows 1 and 3; a Ctrl-click adds the third segment to the
    // first.
    const QPoint first = table->visualItemRect(table->item(0, 2)).center();
    const QPoint third = table->visualItemRect(table->item(2, 4)).center();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, first);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::ControlModifier, third);
    test::PressOk(&dialog);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Chosen segments are counted from 0: segments 1 and 3 become {0, 2}.
    EXPECT_EQ(dialog.ChosenSegments(), (std::vector<int>{0, 2}));
}

TEST(LineEditSelection, NothingChosenAsksForAllSegments) {
    CLineEditSelDlg dialog(ThreeSegments(), {}, nullptr);
    dialog.show();
    // Clearing removes the preselected longest row, leaving nothing chosen.
    dialog.SegmentTable()->clearSelection();
    QString question;
    test::AnswerMessageBox(&question, QMessageBox::No, &dialog);
    test::PressOk(&dialog);
    EXPECT_EQ(question, "Are You Going to Aplly All Segements?");
    // Answering No keeps the dialog open.
    EXPECT_TRUE(dialog.isVisible());
    test::AnswerMessageBox(nullptr, QMessageBox::Yes, &dialog);
    test::PressOk(&dialog);
    EXPECT_FALSE(dialog.isVisible());
    // An empty choice means every segment.
    EXPECT_TRUE(dialog.ChosenSegments().empty());

    // "Add All to Line" asks the same and takes every segment whatever is selected.
    CLineEditSelDlg again(ThreeSegments(), {}, nullptr);
    again.show();
    test::AnswerMessageBox(&question, QMessageBox::Yes, &again);
    // The preselected longest row is ignored; after the question the dialog is accepted with an
    // empty choice.
    test::ClickButton(&again, "applyAll");
    EXPECT_EQ(again.result(), QDialog::Accepted);
    EXPECT_TRUE(again.ChosenSegments().empty());
}

}  // namespace
}  // namespace kv
