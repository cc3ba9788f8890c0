// The main window's commands: every id has its action with the program's text and accelerator,
// sits in the right menu or on the tool bar, and is enabled and ticked by the document's rules.
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include "MainFrameTestSupport.h"
#include "app/MagBar.h"
#include "app/framework/ProgressRunner.h"
#include "app/view/KelvorateView.h"

namespace kv {
namespace {

// One row of the command table: the id Action looks the command up by, the exact action text with
// its '&' mnemonic markers, and the accelerator in QKeySequence's text form, where "" stands for
// none.
struct ExpectedCommand {
    int Id;
    const char* Text;
    const char* Shortcut;
    const char* Menu;  // top-level menu title, "" for tool-bar-only commands
};

// Menu texts, accelerators and menus as users of the program know them.
const ExpectedCommand kCommands[] = {
    {57600, "&New", "Ctrl+N", "&File"},
    {57601, "&Open...", "Ctrl+O", "&File"},
    {57603, "&Save", "Ctrl+S", "&File"},
    {57604, "Save &As...", "", "&File"},
    {32888, "Close", "", "&File"},
    {32772, "Import csv File...", "", "&File"},
    {32778, "Import Base File...", "", "&File"},
    {32779, "Import Heading Cal File...", "", "&File"},
    {32852, "Export Time Series as csv File...", "", "&File"},
    {32774, "Export csv File...", "", "&File"},
    {32782, "Export GPX File...", "", "&File"},
    {32884, "Export XYZ Data...", "", "&File"},
    {32910, "Export Grid...", "", "&File"},
    {32911, "Export GeoPackage...", "", "&File"},
    {32897, "Export Plot to Google Earth KML file...", "", "&File"},
    {32892, "Export Plot to Bmp File...", "", "&File"},
    {32895, "Export Plot to JPG File...", "", "&File"},
    {32899, "Export Plot to PNG file...", "", "&File"},
    {57665, "E&xit", "Ctrl+Q", "&File"},
    {32803, "Low Pass Filter and Background Field Removal...", "", "&Edit"},
    {32805, "Base Correction...", "", "&Edit"},
    {32809, "Level Correction...", "", "&Edit"},
    {33120, "Tie-Line Leveling...", "", "&Edit"},
    {33121, "Quality Control...", "", "&Edit"},
    {33130, "Heading Compensation...", "", "&Edit"},
    {33131, "Undo Heading Compensation", "", "&Edit"},
    {32830, "Current Acquisition", "", "&Edit"},
    {32831, "All Acquisitions", "", "&Edit"},
    {32879, "Current Acquisition", "", "&Edit"},
    {32880, "All Acquisitions", "", "&Edit"},
    {32840, "Redo Current Acq.Dis/Enable(Y)", "", "&Edit"},
    {32839, "Undo Current Acq.Dis/Enable(Z)", "", "&Edit"},
    {32821, "Current Acquisition", "", "&Edit"},
    {32823, "All Acquisitions", "", "&Edit"},
    {32807, "Auto Line Generation...", "", "&Edit"},
    {32801, "Line Definition...", "", "&Edit"},
    {32835, "Current Acquisition", "", "&Edit"},
    {32836, "All Acquisition", "", "&Edit"},
    {32901, "Split Acquisition By Time Gap...", "", "&Edit"},
    {32842, "Split Current Acquisition...", "", "&Edit"},
    {32848, "Combine All Acquisition into Single Acquisition", "", "&Edit"},
    {32844, "Delete Current Acquisition", "", "&Edit"},
    // Routed for the document only: one click without undo would throw the survey away.
    {32780, "Clear Acquisition List", "", ""},
    {59392, "&Toolbar", "", "&View"},
    {59393, "&Status Bar", "", "&View"},
    {33122, "Fourth Difference Channel", "", "&View"},
    {32850, "Profile Display Setting...", "", "&View"},
    {32886, "Image Display Setting...", "", "&View"},
    {57664, "&About Kelvorate...", "", "&Help"},
    {32785, "Data Point Edit", "", ""},
    {32789, "Hide", "", ""},
    {32793, "Advanced Edit", "", ""},
    {1, "Manual Line Leveling", "", ""},
    {32788, "Refresh", "", ""},
    {32787, "Next", "", ""},
    {32786, "Previous", "", ""},
    {32792, "Zoom In", "", ""},
    {32853, "Zoom Out", "", ""},
    {32855, "Move Up", "", ""},
    {32856, "Move Down", "", ""},
    {32790, "Switch View", "", ""},
    {32857, "Home", "", ""},
    {5, "Undo", "", ""},
    {9, "Redo", "", ""},
    {32860, "Disable in Advanced Edit", "", ""},
    {32861, "Enable in Advanced Edit", "", ""},
    {2, "Add Line in Advanced Edit", "", ""},
    {32863, "Expand Selection in Advanced Edit", "", ""},
    {4, "Shink Selection in Advanced Edit", "", ""},
};

// The top-level menu an action is reachable from (through submenus too), or "".
QString MenuOf(QMainWindow& frame, QAction* action) {
    // Breadth-first walk through each top-level menu and its submenus, so an action sitting in a
    // submenu of "&Edit" still reports "&Edit"; the first top-level menu that holds the action
    // wins.
    for (QAction* top : frame.menuBar()->actions()) {
        QList<QMenu*> pending{top->menu()};
        while (!pending.isEmpty()) {
            QMenu* menu = pending.takeFirst();
            for (QAction* item : menu->actions()) {
                if (item == action) return top->text();
                if (item->menu()) pending << item->menu();
            }
        }
    }
    // Empty when no menu holds the action, which is how tool-bar-only commands are expected in
    // kCommands.
    return {};
}

// Members are built in declaration order, so doc_ exists before frame_ is constructed on it.
class MainFrameCommands : public ::testing::Test {
protected:
    test::PrivateSettings settings_;
    CKelvorateDoc doc_;
    CMainFrame frame_{doc_};

    void LoadSurvey() {
        ASSERT_EQ(doc_.Open(test::SimulatedSurvey().Project.toStdString()), "");
        // Refreshes the actions' states after the document has changed underneath the frame.
        frame_.UpdateCommandUi();
    }
};

TEST_F(MainFrameCommands, EveryCommandHasItsActionTextAcceleratorAndMenu) {
    for (const ExpectedCommand& c : kCommands) {
        SCOPED_TRACE(c.Id);
        QAction* action = frame_.Action(c.Id);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), QString::fromUtf8(c.Text));
        // An empty Shortcut string gives an empty key sequence, so a command listed without an
        // accelerator must carry none.
        EXPECT_EQ(action->shortcut(), QKeySequence(QString::fromUtf8(c.Shortcut)));
        EXPECT_EQ(MenuOf(frame_, action), QString::fromUtf8(c.Menu));
    }
    // "Resampling Line Data..." never had a handler and is not offered.
    EXPECT_EQ(frame_.Action(32882), nullptr);
}

TEST_F(MainFrameCommands, ToolBarHoldsTheTwentyToolsInOrderThenTheTwoLists) {
    const std::vector<std::pair<int, const char*>> tools = {
        {32785, "Data Point Edit"},
        {32789, "Hide"},
        {32793, "Advanced Edit"},
        {32788, "Refresh  "},
        {32787, "Next"},
        {32786, "Previous"},
        {32792, "Zoom In"},
        {32853, "Zoom Out"},
        {1, "Manual Line Leveling"},
        {32855, "Move Up"},
        {32856, "Move Down"},
        {32790, "Switch View"},
        {32857, "Home"},
        {5, "Undo"},
        {9, "Redo"},
        {32860, "Disable in Advanced Edit"},
        {32861, "Enable in Advanced Edit"},
        {2, "Add Line in Advanced Edit"},
        {32863, "Expand Selection in Advanced Edit"},
        {4, "Shink Selection in Advanced Edit"}};
    std::vector<QAction*> onBar;
    for (QAction* a : frame_.Bar().actions()) {
        // Separators and the actions that host the two combo boxes are skipped, leaving only the
        // tool buttons for the ordered comparison.
        if (!a->isSeparator() && !frame_.Bar().widgetForAction(a)->inherits("QComboBox"))
            onBar.push_back(a);
    }
    ASSERT_EQ(onBar.size(), tools.size());
    for (std::size_t i = 0; i < tools.size(); ++i) {
        SCOPED_TRACE(tools[i].first);
        EXPECT_EQ(onBar[i], frame_.Action(tools[i].first));
        // Tooltips are compared exactly; Refresh's tooltip carries two trailing spaces that its
        // action text lacks.
        EXPECT_EQ(onBar[i]->toolTip(), QString::fromUtf8(tools[i].second));
        EXPECT_FALSE(onBar[i]->icon().isNull());
    }
    QComboBox* plotTypes = frame_.Bar().PlotTypeList();
    QComboBox* acqs = frame_.Bar().AcquisitionList();
    const QList<QAction*> all = frame_.Bar().actions();
    // The plot-type list is third from the end with one action between it and the acquisition
    // list, which comes last.
    EXPECT_EQ(frame_.Bar().widgetForAction(all[all.size() - 3]), plotTypes);
    EXPECT_EQ(frame_.Bar().widgetForAction(all.back()), acqs);
    // Every plot type, the derived profiles and images too.
    const QStringList names = {"Current Acq. Location Map",   "Time Series",
                               "Survey Location Map",         "Total Field Profile",
                               "Total Field Image",           "Vertical Gradient Profile",
                               "Upward Continuation Profile", "Downward Continuation Profile",
                               "Vertical Gradient Image",     "Upward Continuation Image",
                               "Downward Continuation Image"};
    ASSERT_EQ(plotTypes->count(), names.size());
    for (int i = 0; i < names.size(); ++i) EXPECT_EQ(plotTypes->itemText(i), names[i]);
    for (int i = 0; i < names.size(); ++i) {
        // Plot-type menu ids run from 32920 in the list's order: "Total Field Image", at index 4,
        // is 32924.
        QAction* item = frame_.Action(32920 + i);  // View > Plot Type
        ASSERT_NE(item, nullptr) << i;
        EXPECT_EQ(item->text(), names[i]);
        EXPECT_EQ(MenuOf(frame_, item), "&View");
    }
    EXPECT_EQ(acqs->count(), 0);
    EXPECT_EQ(plotTypes->toolTip(), QStringLiteral("Select Plot Type"));
    EXPECT_EQ(acqs->toolTip(), QStringLiteral("Select Acquisition"));
    // About 36 average characters of the lists' font.
    const int w = QFontMetrics(plotTypes->font()).averageCharWidth();
    // The width is a whole number of average character widths: with an average of 7 pixels, both
    // lists are 252 pixels wide.
    EXPECT_EQ(plotTypes->width(), 36 * w);
    EXPECT_EQ(acqs->width(), 36 * w);
}

// The states index RuleCase::Enabled, from kEmpty at 0 to kBand at 5.
enum State { kEmpty, kAcq, kLines, kProfile, kImage, kBand };

struct RuleCase {
    int Id;
    // For example, Export XYZ (32884) reads {0, 0, 1, 0, 0, 0}: it is enabled only once the survey
    // has lines.
    bool Enabled[6];  // in the states kEmpty .. kBand
};

// kBand: advanced edit on, disabling chosen, a selection on the current-acquisition map.
const RuleCase kRules[] = {
    {57601, {1, 1, 1, 1, 1, 1}}, {57603, {0, 1, 1, 1, 1, 1}}, {57604, {0, 1, 1, 1, 1, 1}},
    {32888, {0, 1, 1, 1, 1, 1}}, {32772, {1, 1, 1, 1, 1, 1}}, {32852, {0, 1, 1, 1, 1, 1}},
    {32884, {0, 0, 1, 0, 0, 0}}, {32901, {0, 1, 1, 1, 1, 1}}, {32850, {0, 0, 0, 1, 0, 0}},
    {32886, {0, 0, 0, 0, 1, 0}}, {32788, {0, 1, 1, 1, 1, 1}}, {32787, {0, 1, 1, 1, 1, 1}},
    {32786, {0, 1, 1, 1, 1, 1}}, {32790, {0, 1, 1, 1, 1, 1}}, {32793, {0, 1, 1, 0, 0, 1}},
    {32910, {0, 0, 0, 0, 1, 0}}, {32803, {1, 1, 1, 1, 1, 1}}, {32848, {1, 1, 1, 1, 1, 1}},
    {32789, {1, 1, 1, 1, 1, 1}}, {32792, {1, 1, 1, 1, 1, 1}}, {57664, {1, 1, 1, 1, 1, 1}},
    {32860, {0, 0, 0, 0, 0, 1}}, {32861, {0, 0, 0, 0, 0, 1}}, {2, {0, 0, 0, 0, 0, 1}},
    {32863, {0, 0, 0, 0, 0, 1}}, {4, {0, 0, 0, 0, 0, 1}},     {5, {0, 0, 0, 0, 0, 0}},
    {9, {0, 0, 0, 0, 0, 0}},     {33122, {0, 1, 1, 1, 1, 1}},
};

TEST_F(MainFrameCommands, EnableRulesFollowTheDocumentInEveryState) {
    for (int state = kEmpty; state <= kBand; ++state) {
        SCOPED_TRACE(state);
        // Each state gets a fresh document and frame; the frame is built after the document is set
        // up, so these checks read the states the frame gives at construction, without
        // UpdateCommandUi.
        CKelvorateDoc doc;
        if (state != kEmpty) {
            ASSERT_EQ(doc.Open(test::SimulatedSurvey().Project.toStdString()), "");
        }
        // Plot type 3 is "Total Field Profile" and 4 is "Total Field Image"; every other state,
        // kEmpty included, uses 0.
        doc.Survey.PlotType = state == kProfile ? 3 : state == kImage ? 4 : 0;
        if (state == kLines) doc.Survey.Lines.emplace_back();
        if (state == kBand) {
            doc.AdvancedEdit = true;
            doc.EditMode = 1;
            doc.MapView.Selection = {0, 1, 2};
        }
        CMainFrame frame(doc);
        for (const RuleCase& rule : kRules) {
            SCOPED_TRACE(rule.Id);
            EXPECT_EQ(frame.Action(rule.Id)->isEnabled(), rule.Enabled[state]);
        }
        // The view's own rules decide its exports.
        EXPECT_EQ(frame.Action(32897)->isEnabled(), frame.View().CanExportKml());
        EXPECT_EQ(frame.Action(32899)->isEnabled(), frame.View().CanExportPicture());
        EXPECT_EQ(frame.Bar().PlotTypeList()->isEnabled(), state != kEmpty);
        EXPECT_EQ(frame.Bar().AcquisitionList()->isEnabled(), state != kEmpty);
    }
}

TEST_F(MainFrameCommands, EditModesAreTickedAndMarksRefreshWhenAMenuOpens) {
    LoadSurvey();
    const std::pair<int, bool CKelvorateDoc::*> toggles[] = {
        {32785, &CKelvorateDoc::DataPointEdit},
        {32789, &CKelvorateDoc::Hide},
        {32793, &CKelvorateDoc::AdvancedEdit},
        {1, &CKelvorateDoc::ManualLineLeveling}};
    // The second menu-bar entry, the Edit menu, whose aboutToShow signal is emitted by hand.
    QMenu* edit = frame_.menuBar()->actions()[1]->menu();
    for (const auto& [id, flag] : toggles) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(frame_.Action(id)->isCheckable());
        // Each flag is reached through a pointer to a bool member of the document and set
        // directly, bypassing the commands.
        doc_.*flag = true;
        emit edit->aboutToShow();  // a menu opening brings every mark up to date
        EXPECT_TRUE(frame_.Action(id)->isChecked());
        doc_.*flag = false;
        emit edit->aboutToShow();
        EXPECT_FALSE(frame_.Action(id)->isChecked());
    }
    // Enabled states are also refreshed when a menu opens: with the acquisitions gone, Close turns
    // off.
    doc_.Survey.Acquisitions.clear();
    emit edit->aboutToShow();
    EXPECT_FALSE(frame_.Action(32888)->isEnabled());
}

TEST_F(MainFrameCommands, DisabledCommandsDoNothingWhenRunAnyway) {
    test::ScriptedDialogs dialogs;
    dialogs.Install(frame_);
    // The commands after the unknown id are disabled on an empty document, as the kEmpty column of
    // kRules shows, so none of them may ask for a file.
    frame_.RunCommand(99999);  // unknown id
    frame_.RunCommand(57604);  // Save As without acquisitions
    frame_.RunCommand(32852);
    EXPECT_TRUE(dialogs.Asked.isEmpty());
}

TEST_F(MainFrameCommands, NoCommandStartsWhileALongOneRuns) {
    LoadSurvey();
    test::ScriptedDialogs dialogs;
    dialogs.Install(frame_);
    const int plotType = doc_.Survey.PlotType;
    bool ran = false;
    // Inside the long run, every attempt is ignored: no file dialog, the survey stays loaded, the
    // plot type stays put, and the window stays open.
    ASSERT_TRUE(RunWithProgress(&frame_, QStringLiteral("Working"), [&](const ProgressFn&) {
        ran = true;
        frame_.RunCommand(57601);  // Open would ask for a file
        frame_.RunCommand(32888);  // Close would empty the survey
        frame_.SelectPlotTypeFromList(plotType + 1);
        frame_.close();
    }));
    EXPECT_TRUE(ran);
    EXPECT_TRUE(dialogs.Asked.isEmpty());
    EXPECT_TRUE(doc_.HasAcquisitions());
    EXPECT_EQ(doc_.Survey.PlotType, plotType);
    // Once it has finished, commands run again.
    frame_.RunCommand(57601);
    EXPECT_EQ(dialogs.Asked.size(), 1);
}

TEST_F(MainFrameCommands, FileDialogsCarryTheirTitlesSuffixesAndFilters) {
    LoadSurvey();
    // A line is added so that Export XYZ, enabled only when the survey has lines, is among the
    // commands that can run.
    doc_.Survey.Lines.emplace_back();
    frame_.UpdateCommandUi();
    test::ScriptedDialogs dialogs;
    dialogs.Install(frame_);
    const struct {
        int Id;
        const char* Title;
        const char* Suffix;
        bool Multiple;
        const char* QtFilter;
    } cases[] = {
        {32772, "Import csv File", "CSV", true, "Csv File (*.csv *.txt);;All Files (*)"},
        {32778, "Import Base File", "Txt", true, "Base File (*.txt *.csv *.stn);;All Files (*)"},
        {32779, "Import Heading Cal csv File", "csv", false, "Csv File (*.csv);;All Files (*)"},
        {32852, "Export Data to CSV File", "csv", false, "Csv File (*.csv);;All Files (*)"},
        {32884, "Export As XYZ File", "xyz", false, "XYZ File (*.xyz);;All Files (*)"},
        {57601, "Open", "Mag", false, "Kelvorate Files (*.Mag);;All Files (*)"},
        {57604, "Save As", "Mag", false, "Kelvorate Files (*.Mag);;All Files (*)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Id);
        dialogs.Asked.clear();
        frame_.RunCommand(c.Id);
        ASSERT_EQ(dialogs.Asked.size(), 1);
        EXPECT_EQ(dialogs.Asked[0].Title, QString::fromUtf8(c.Title));
        EXPECT_EQ(dialogs.Asked[0].DefaultSuffix, QString::fromUtf8(c.Suffix));
        EXPECT_EQ(dialogs.Asked[0].Multiple, c.Multiple);
        // The stored filter is compared after QtFilterOf, in Qt's ";;"-separated form.
        EXPECT_EQ(QtFilterOf(dialogs.Asked[0].Filter), QString::fromUtf8(c.QtFilter));
    }
    // The CSV and GPX exports ask for a folder instead of a file, and their titles are recorded in
    // the order the commands ran.
    frame_.RunCommand(32774);
    frame_.RunCommand(32782);
    EXPECT_EQ(dialogs.FolderTitles, QStringList({"Choose Folder To Export CSV Files",
                                                 "Choose Folder To Export GPX Files"}));
}

}  // namespace
}  // namespace kv
