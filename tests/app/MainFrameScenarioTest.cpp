// The tool bar's lists as the user works them, and a whole session through the main window:
// import two flights, look at them in several plot types, save, close and reopen; the project
// must be the one kelvorate-cli makes from the same logs.
#include <QComboBox>

#include "MainFrameTestSupport.h"
#include "app/MagBar.h"
#include "app/view/KelvorateView.h"

namespace kv {
namespace {

// This fixture has no scripted dialogs. It keeps a shown main window on its own document and
// counts the paint events its view receives.
class MainFrameLists : public ::testing::Test {
protected:
    test::PrivateSettings settings_;
    CKelvorateDoc doc_;
    // Members are built in declaration order, so doc_ already exists when the frame is built on
    // it.
    CMainFrame frame_{doc_};
    test::PaintCounter paints_;

    void SetUp() override {
        frame_.show();
        // Waiting until the window is exposed lets the first paints happen before any count
        // starts.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame_));
        frame_.View().installEventFilter(&paints_);
    }
    // Paint events of the view after `action`, once pending updates have run.
    int PaintsAfter(const std::function<void()>& action) {
        // Settling before the reset throws away paints left from earlier steps. Settling after the
        // action lets the repaints it queued arrive and be counted.
        test::Settle();
        paints_.Count = 0;
        action();
        test::Settle();
        return paints_.Count;
    }
};

TEST_F(MainFrameLists, TimeSeriesOnAnEmptySurveyChangesThePlotTypeWithoutRepaint) {
    QComboBox* list = frame_.Bar().PlotTypeList();
    // Emitting activated stands in for a user's choice without opening the popup. On an empty
    // survey, the plot type changes with no paint at all.
    EXPECT_EQ(PaintsAfter([&] { emit list->activated(1); }), 0);
    EXPECT_EQ(doc_.Survey.PlotType, 1);
}

TEST_F(MainFrameLists, PlotTypeChoiceRepaintsOnlyWhenThePlotChanges) {
    ASSERT_TRUE(frame_.OpenProject(test::SimulatedSurvey().Project));
    QComboBox* list = frame_.Bar().PlotTypeList();
    list->setFocus();
    // On the focused list, Down moves the index from 0 to 1 and the document's plot type follows.
    EXPECT_GT(PaintsAfter([&] { QTest::keyClick(list, Qt::Key_Down); }), 0);
    EXPECT_EQ(doc_.Survey.PlotType, 1);
    EXPECT_EQ(list->currentIndex(), 1);
    // Choosing the item already shown changes no plot, so nothing is painted.
    EXPECT_EQ(PaintsAfter([&] { emit list->activated(1); }), 0);
    // The keys go back to the plot after a choice.
    EXPECT_TRUE(frame_.View().hasFocus() || !QApplication::focusWidget());
}

TEST_F(MainFrameLists, ReselectingTheCurrentAcquisitionStillRepaints) {
    ASSERT_TRUE(frame_.OpenProject(test::SimulatedSurvey().Project));
    QComboBox* list = frame_.Bar().AcquisitionList();
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->itemText(0), QStringLiteral("Flight1"));
    const int current = doc_.Survey.CurrentAcq;
    // Unlike the plot type list, choosing the current acquisition again still repaints.
    EXPECT_GT(PaintsAfter([&] { emit list->activated(current); }), 0);
    EXPECT_EQ(doc_.Survey.CurrentAcq, current);
    // With exactly two acquisitions, 1 - current switches between index 0 and index 1.
    EXPECT_GT(PaintsAfter([&] { emit list->activated(1 - current); }), 0);
    EXPECT_EQ(doc_.Survey.CurrentAcq, 1 - current);
    // Out of range leaves the current acquisition, and still repaints.
    EXPECT_GT(PaintsAfter([&] { emit list->activated(7); }), 0);
    EXPECT_EQ(doc_.Survey.CurrentAcq, 1 - current);
}

TEST_F(MainFrameLists, PlotTypeMenuFollowsAndDrivesTheList) {
    ASSERT_TRUE(frame_.OpenProject(test::SimulatedSurvey().Project));
    // Ctrl+3 picks the third plot type, which is index 2 in both the document and the list.
    QTest::keyClick(&frame_, Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(doc_.Survey.PlotType, 2);
    EXPECT_EQ(frame_.Bar().PlotTypeList()->currentIndex(), 2);
    // The check marks are read only after UpdateCommandUi has run.
    frame_.UpdateCommandUi();
    EXPECT_TRUE(frame_.Action(32922)->isChecked());
    EXPECT_FALSE(frame_.Action(32920)->isChecked());
}

TEST(MainFrameScenario, ImportLookSaveCloseReopenEqualsTheCommandLineProject) {
    test::PrivateSettings settings;
    const test::Survey& sim = test::SimulatedSurvey();
    QTemporaryDir dir;
    CKelvorateDoc doc;
    CMainFrame frame(doc);
    test::ScriptedDialogs dialogs;
    dialogs.Install(frame);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));

    dialogs.OpenAnswer = {sim.Flight1, sim.Flight2};
    // The scripted open dialog hands back both flights, so this one command imports both.
    frame.RunCommand(32772);
    ASSERT_EQ(frame.Bar().AcquisitionList()->count(), 2);
    EXPECT_TRUE(frame.Bar().PlotTypeList()->isEnabled());

    QComboBox* plotTypes = frame.Bar().PlotTypeList();
    // Arrow keys step one item at a time, so each move from 0 up to 4 and back down to 0 passes
    // through every plot type in between.
    for (int type : {1, 2, 3, 4, 0}) {
        plotTypes->setFocus();
        while (plotTypes->currentIndex() < type) QTest::keyClick(plotTypes, Qt::Key_Down);
        while (plotTypes->currentIndex() > type) QTest::keyClick(plotTypes, Qt::Key_Up);
        test::Settle();
        EXPECT_EQ(doc.Survey.PlotType, type);
    }

    const QString saved = dir.filePath(QStringLiteral("gui.Mag"));
    dialogs.SaveAnswer = saved;
    frame.RunCommand(57603);  // untitled: Save asks for a name
    ASSERT_TRUE(QFileInfo::exists(saved));
    // "[*]" is the Qt placeholder that marks where the modified flag shows in the title.
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("gui.Mag[*] - Kelvorate"));

    frame.RunCommand(32888);
    EXPECT_FALSE(doc.HasAcquisitions());
    dialogs.OpenAnswer = {saved};
    // The open dialog now returns the file just saved, so the project is reloaded from disk.
    frame.RunCommand(57601);
    ASSERT_EQ(doc.Survey.Acquisitions.size(), 2u);
    const QString again = dir.filePath(QStringLiteral("again.Mag"));
    // Saving the reloaded project again tests the load-and-save round trip as well as the first
    // save.
    ASSERT_TRUE(frame.SaveProject(again));

    const QString cli = dir.filePath(QStringLiteral("cli.Mag"));
    test::RunCli({QStringLiteral("import"), cli, sim.Flight1, sim.Flight2});
    const QByteArray expected = test::ReadBytes(cli);
    ASSERT_FALSE(expected.isEmpty());
    // The desktop's saves must match the command line's import byte for byte.
    EXPECT_EQ(test::ReadBytes(saved), expected);
    EXPECT_EQ(test::ReadBytes(again), expected);
}

}  // namespace
}  // namespace kv
