// What a first-time user meets in the main window: commands that must not leave old data on
// screen or mix two surveys, and images that follow every change of the values they show.
#include <QAbstractItemView>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>

#include "MainFrameTestSupport.h"
#include "app/MagBar.h"
#include "app/StatusPanes.h"
#include "app/view/KelvorateView.h"
#include "view/LocationMap.h"
#include "view/MapGeometry.h"

namespace kv {
namespace {

class MainFrameFirstUse : public test::MainFrameFixture {
protected:
    void SetUp() override {
        MainFrameFixture::SetUp();
        frame_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame_));
        ASSERT_TRUE(frame_.OpenProject(test::SimulatedSurvey().Project));
    }
    void MakeLines() {
        doc_.AutoLineCommand(0, 45, 2, 20, true);
        ASSERT_FALSE(doc_.Survey.Lines.empty());
        frame_.UpdateCommandUi();
    }
    void ImportFlight1() {
        dialogs_.OpenAnswer = {test::SimulatedSurvey().Flight1};
        frame_.RunCommand(32772);
        test::Settle();
    }
    static bool InAnyMenu(QMainWindow& frame, const QString& text) {
        for (QMenu* menu : frame.menuBar()->findChildren<QMenu*>())
            for (QAction* action : menu->actions())
                if (action->text() == text) return true;
        return false;
    }
};

TEST_F(MainFrameFirstUse, ClearingTheAcquisitionsLeavesNoLineNoExportAndNoSaveQuestion) {
    EXPECT_FALSE(InAnyMenu(frame_, QStringLiteral("Clear Acquisition List")));
    MakeLines();
    frame_.RunCommand(32780);  // still routed, for the document
    EXPECT_FALSE(doc_.HasAcquisitions());
    EXPECT_TRUE(doc_.Survey.Lines.empty());
    EXPECT_FALSE(frame_.Action(32884)->isEnabled());  // Export XYZ Data...
    EXPECT_FALSE(frame_.Action(57603)->isEnabled());  // Save
    // A re-import shows the new flight only.
    ImportFlight1();
    EXPECT_EQ(doc_.Survey.Acquisitions.size(), 1u);
    EXPECT_TRUE(doc_.Survey.Lines.empty());
    // Nothing is lost by leaving an emptied survey: no question.
    frame_.RunCommand(32780);
    auto seen = test::AnswerNextBox(QMessageBox::Cancel);
    EXPECT_TRUE(frame_.close());
    test::Settle();
    EXPECT_FALSE(seen->Shown);
}

TEST_F(MainFrameFirstUse, NewAfterDiscardStartsAnEmptySurveyThatImportsFillAlone) {
    MakeLines();
    ASSERT_TRUE(doc_.IsModified());
    auto seen = test::AnswerNextBox(QMessageBox::Discard);
    frame_.RunCommand(57600);
    EXPECT_TRUE(seen->Shown);
    EXPECT_FALSE(doc_.HasAcquisitions());
    EXPECT_TRUE(doc_.Survey.Lines.empty());
    EXPECT_EQ(frame_.windowTitle(), QStringLiteral("Untitled[*] - Kelvorate"));
    EXPECT_FALSE(frame_.isWindowModified());
    EXPECT_EQ(frame_.Bar().AcquisitionList()->count(), 0);
    ImportFlight1();
    ASSERT_EQ(doc_.Survey.Acquisitions.size(), 1u);
    EXPECT_EQ(doc_.Survey.Acquisitions.front().Name, "Flight1");
}

TEST_F(MainFrameFirstUse, ImageIsGriddedAgainAfterABaseOffsetWithANewTableAndANotice) {
    const QString base = test::SimulatedSurvey().Dir + QStringLiteral("/Base_Bexora.csv");
    ASSERT_TRUE(doc_.ImportBaseFiles({base.toStdString()}, nullptr).empty());
    doc_.BaseCorrectionCommand(1, 0.0, true);  // the image shows base-corrected values
    MakeLines();
    frame_.SelectPlotTypeFromList(4);
    test::Settle();
    CMagImage& image = doc_.Images[0];
    ASSERT_FALSE(image.Grid.empty());
    ASSERT_FALSE(image.NeedsRegrid);
    const float before = image.ValueMin;
    // The user's own table, spanning the values as they are now.
    image.Levels = {image.ValueMin, (image.ValueMin + image.ValueMax) / 2};
    image.Colors = {0x0000ffu, 0xff0000u};
    const double offset = 100.0 + (image.ValueMax - image.ValueMin);
    doc_.BaseCorrectionCommand(1, offset, true);  // what the dialog's OK hands over
    test::Settle();
    EXPECT_FALSE(image.NeedsRegrid) << "gridded again without Refresh";
    EXPECT_NEAR(std::abs(image.ValueMin - before), offset, 1.0);
    EXPECT_EQ(image.Levels.size(), 12u);
    EXPECT_TRUE(frame_.Status().currentMessage().startsWith(
        QStringLiteral("The values left the colour table's range")))
        << frame_.Status().currentMessage().toStdString();
}

TEST_F(MainFrameFirstUse, DisabledReadingsShowOverTheLinesUnlessHidden) {
    MakeLines();
    frame_.SelectPlotTypeFromList(0);
    const SurveyLine* line = nullptr;
    for (const SurveyLine& l : doc_.Survey.Lines)
        if (l.AcqIndex == doc_.Survey.CurrentAcq) line = &l;
    ASSERT_NE(line, nullptr);
    // A reading halfway along a straight line lies under its segment.
    const CMagRecord& middle =
        doc_.Survey.Current()->Records[(line->StartIndex + line->EndIndex) / 2];
    frame_.RunCommand(32879);  // Disable All Records > Current Acquisition
    test::Settle();
    const QPoint at = ReadingPixel(doc_.MapView, middle.LocalX, middle.LocalY).toPoint();
    EXPECT_EQ(QColor(frame_.View().Picture().pixel(at)), kDisabledReadingColor);
    frame_.RunCommand(32789);  // Hide
    test::Settle();
    EXPECT_NE(QColor(frame_.View().Picture().pixel(at)), kDisabledReadingColor);
}

TEST_F(MainFrameFirstUse, TimeSeriesReadsClockTimes) {
    frame_.SelectPlotTypeFromList(1);
    test::Settle();
    const TimeSeriesPlot& series = frame_.View().Views().TimeSeries;
    EXPECT_EQ(series.MagPanel.XLabel, "Time (UTC)");
    EXPECT_TRUE(series.MagPanel.ClockLabels);
}

TEST_F(MainFrameFirstUse, FileDialogsOpenInTheProjectFolderElseTheLastOneOfTheirKind) {
    dialogs_.OpenAnswer = {};
    frame_.RunCommand(32772);
    ASSERT_FALSE(dialogs_.Asked.isEmpty());
    EXPECT_EQ(dialogs_.Asked.back().Directory, test::SimulatedSurvey().Dir);
    // Untitled: each kind of file goes back to where the last one came from.
    frame_.RunCommand(57600);
    const QString logs = dir_.filePath(QStringLiteral("logs"));
    ASSERT_TRUE(QDir().mkpath(logs));
    QFile::copy(test::SimulatedSurvey().Flight1, logs + QStringLiteral("/Flight1.csv"));
    dialogs_.OpenAnswer = {logs + QStringLiteral("/Flight1.csv")};
    frame_.RunCommand(32772);
    dialogs_.OpenAnswer = {};
    doc_.SetModified(false);
    frame_.RunCommand(57600);
    frame_.RunCommand(32772);
    EXPECT_EQ(dialogs_.Asked.back().Directory, logs);
    frame_.RunCommand(32778);  // base files have a folder of their own
    EXPECT_NE(dialogs_.Asked.back().Directory, logs);
}

TEST_F(MainFrameFirstUse, EveryPlotTypeIsInTheViewMenuAndHeightsComeFromTheDialogs) {
    MakeLines();
    frame_.RunCommand(32920 + 9);  // View > Plot Type > Upward Continuation Image
    test::Settle();
    EXPECT_EQ(doc_.Survey.PlotType, 9);
    EXPECT_EQ(frame_.Bar().PlotTypeList()->currentIndex(), 9);
    CMagImage& upward = doc_.Images[2];
    ASSERT_FALSE(upward.Grid.empty());
    EXPECT_EQ(upward.Title, "Upward Continuation(10 m)");
    CKelvorateDoc::ImageSettings settings = doc_.CurrentImageSettings();
    settings.UpwardHeight = 12.0;       // the 100 m lines hold the filter's reach
    doc_.ApplyImageSettings(settings);  // OK of "Image Display Setting"
    test::Settle();
    EXPECT_FALSE(upward.NeedsRegrid);
    EXPECT_EQ(upward.Title, "Upward Continuation(12 m)");
    EXPECT_TRUE(frame_.isWindowModified());
}

TEST_F(MainFrameFirstUse, EscapeInAToolBarListGivesTheKeysBackToThePlot) {
    frame_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame_));
    QComboBox* list = frame_.Bar().AcquisitionList();
    list->setFocus();
    ASSERT_TRUE(list->hasFocus());
    QTest::keyClick(list, Qt::Key_Escape);
    test::Settle();
    EXPECT_TRUE(frame_.View().hasFocus());
    // An open list shows at most twelve rows, however many flights the survey holds.
    for (int i = 0; i < 40; ++i) list->addItem(QStringLiteral("Flight %1").arg(i));
    list->showPopup();
    test::Settle();
    const int row = list->view()->sizeHintForRow(0);
    EXPECT_LE(list->view()->height(), 13 * row);
    list->hidePopup();
    list->clear();
}

TEST(MainFrameStartWindow, EmptyViewShowsWhereToStart) {
    test::PrivateSettings settings;
    CKelvorateDoc doc;
    CMainFrame frame(doc);
    frame.resize(800, 600);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    const QImage& picture = frame.View().Picture();
    // Some text is drawn around the middle of an otherwise white window.
    bool ink = false;
    const QPoint centre = picture.rect().center();
    for (int x = centre.x() - 150; x < centre.x() + 150 && !ink; ++x)
        for (int y = centre.y() - 10; y < centre.y() + 10 && !ink; ++y)
            ink = picture.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_TRUE(ink);
    EXPECT_STREQ(kStartHint, "File > Import csv File... to start");
}

}  // namespace
}  // namespace kv
