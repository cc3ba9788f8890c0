/*
 * Builds the table of command specs that the menus, tool bar and keys share, and looks entries up
 * by id. Each entry gives an id, a text that holds the menu label and an optional shortcut after a
 * tab, and a second text that only the tool-bar entries fill. It also gives a menu group, an
 * optional submenu title, a flag, an optional enable rule, an optional check rule and a handler.
 * The rules read state through a const frame, while the handlers act on CMainFrame and its
 * document. The table is built once, on first use, and never changes afterwards, so FindCommand
 * can return pointers into it.
 */
#include "app/commands/CommandTable.h"

#include <algorithm>

#include "app/MainFrame.h"
#include "app/commands/CommandIds.h"
#include "app/dialogs/DialogRunners.h"
#include "app/dialogs/HeadingCompDlg.h"
#include "app/dialogs/QcReportDlg.h"
#include "app/dialogs/TieLevelDlg.h"
#include "app/view/KelvorateView.h"
#include "document/KelvorateDoc.h"
#include "view/PlotDraw.h"

namespace kv {

namespace {

using F = const CMainFrame&;

// ---- enable and check rules: the document's, read through the frame ----
bool HasAcq(F f) {
    // Shared by CanExportGrid and CanExportGeoPackage.
    return f.Doc().HasAcquisitions();
}
bool CanSave(F f) {
    // Save and Save As both use this rule, so they are enabled and disabled together.
    return f.Doc().CanSave();
}
bool CanClose(F f) {
    return f.Doc().CanClose();
}
bool CanExportCsv(F f) {
    return f.Doc().CanExportCsv();
}
bool CanExportXyz(F f) {
    return f.Doc().CanExportXyz();
}
bool CanExportGrid(F f) {
    // A grid needs both acquisitions and an image plot type. A survey shown as a profile or a map
    // cannot export one.
    return HasAcq(f) && IsImagePlotType(f.Doc().Survey.PlotType);
}
bool CanExportGeoPackage(F f) {
    // GeoPackage export needs only acquisitions. Unlike the grid rule, it ignores the plot type.
    return HasAcq(f);
}
bool CanExportKml(F f) {
    // The KML and picture export rules ask the view, not the document, because those exports come
    // from what the view shows.
    return f.View().CanExportKml();
}
bool CanExportPicture(F f) {
    return f.View().CanExportPicture();
}
bool CanUndoCompensation(F f) {
    // Only the Undo Heading Compensation entry uses this rule; the compensation dialog entry
    // itself is always enabled.
    return f.Doc().CanUndoCompensation();
}
bool CanSplitByTimeGap(F f) {
    return f.Doc().CanSplitByTimeGap();
}
bool CanProfileSettings(F f) {
    return f.Doc().CanProfileSettings();
}
bool CanImageSettings(F f) {
    return f.Doc().CanImageSettings();
}
bool CanGridTransforms(F f) {
    return f.Doc().CanGridTransforms();
}
bool CanNavigate(F f) {
    // Refresh, Next, Previous and Switch View share this rule.
    return f.Doc().CanNavigate();
}
bool CanAdvancedEdit(F f) {
    return f.Doc().CanAdvancedEdit();
}
bool CanUndoRedoTools(F f) {
    // Only the tool-bar Undo and Redo use this rule. The Edit menu entries that run the same
    // record edits have no enable rule.
    return f.Doc().CanUndoRedoTools();
}
bool CanAdvancedEnableDisable(F f) {
    return f.Doc().CanAdvancedEnableDisable();
}
bool CanAdvancedLineTools(F f) {
    return f.Doc().CanAdvancedLineTools();
}
bool CanUseLists(F f) {
    // Gates every plot-type item and the Fourth Difference entry.
    return f.Doc().CanUseToolbarLists();
}
bool IsDataPointEdit(F f) {
    // Check rules return the document's flags directly. The toggles in the handlers flip these
    // same flags.
    return f.Doc().DataPointEdit;
}
bool IsHide(F f) {
    return f.Doc().Hide;
}
bool IsAdvancedEdit(F f) {
    return f.Doc().AdvancedEdit;
}
bool IsFourthDifferenceShown(F f) {
    return f.Doc().FourthDifferenceShown;
}
bool IsManualLineLeveling(F f) {
    return f.Doc().ManualLineLeveling;
}
bool ToolbarShown(F f) {
    // The Toolbar and Status Bar check rules read the frame's own state, because the document does
    // not hold it.
    return f.ToolbarShown();
}
bool StatusBarShown(F f) {
    return f.StatusBarShown();
}
// One check rule per plot type, made from the index. For example, IsPlotType<3> is true while
// Survey.PlotType equals 3.
template <int kPlot>
bool IsPlotType(F f) {
    return f.Doc().Survey.PlotType == kPlot;
}

// ---- handlers ----
// A document command followed by a repaint when it reports one is due.
template <bool (CKelvorateDoc::*kCommand)()>
void Navigate(CMainFrame& f) {
    // The member pointer is a template argument, so each entry gets its own function with the
    // handler signature. The command's bool result is passed to RedrawIf.
    f.RedrawIf((f.Doc().*kCommand)());
}
// Navigation that may change the current acquisition or the plot type also resets the lists.
template <bool (CKelvorateDoc::*kCommand)()>
void NavigateAndRefresh(CMainFrame& f) {
    // Only a true result refreshes the lists and repaints. A false result leaves both as they are.
    if ((f.Doc().*kCommand)()) {
        f.RefreshToolbarLists();
        f.Redraw();
    }
}
template <bool (*kDialog)(CKelvorateDoc&, QWidget*)>
void Dialog(CMainFrame& f) {
    // Each dialog runner gets the document and the frame as its parent widget. Its bool result
    // decides the repaint, as with Navigate.
    f.RedrawIf(kDialog(f.Doc(), &f));
}
template <int kId>
void ViewCommand(CMainFrame& f) {
    // Passes only the id, so the view's HandleViewCommand decides what each export and
    // advanced-edit id does.
    f.View().HandleViewCommand(kId);
}
// A document command with fixed arguments, then a repaint.
template <auto kCommand, auto... kArgs>
void DocCommand(CMainFrame& f) {
    (f.Doc().*kCommand)(kArgs...);
    // The member has already been called with the fixed arguments. For example,
    // DocCommand<&CKelvorateDoc::EnableAllRecords, false, true> calls EnableAllRecords(false,
    // true). Any result is discarded, and the repaint always follows.
    f.Redraw();
}
template <int kPlot>
void PlotTypeItem(CMainFrame& f) {
    // Menu items for plot types go through the same SelectPlotTypeFromList call, with their fixed
    // index.
    f.SelectPlotTypeFromList(kPlot);
}

using M = MenuGroup;

// Entries are positional aggregates, so their field order must match CommandSpec's declaration.
// Plot-type ids are kPlotType0 + index, 32920 to 32930, and the index given to IsPlotType and
// PlotTypeItem must equal that offset.
std::vector<CommandSpec> BuildTable() {
    // Some commands share handlers. The tool-bar Undo and Redo run the same record edits as the
    // Edit menu's Undo and Redo entries, and the four plot exports all go to the view through
    // ViewCommand.
    return {
        // File
        {cmd::kFileNew, "&New\tCtrl+N", "", M::File, nullptr, false, nullptr, nullptr,
         [](CMainFrame& f) { f.FileNew(); }},
        {cmd::kFileOpen, "&Open...\tCtrl+O", "", M::File, nullptr, false, nullptr, nullptr,
         [](CMainFrame& f) { f.FileOpen(); }},
        {cmd::kFileSave, "&Save\tCtrl+S", "", M::File, nullptr, false, CanSave, nullptr,
         [](CMainFrame& f) { f.FileSave(); }},
        {cmd::kFileSaveAs, "Save &As...", "", M::File, nullptr, false, CanSave, nullptr,
         [](CMainFrame& f) { f.FileSaveAs(); }},
        {cmd::kClose, "Close", "", M::File, nullptr, false, CanClose, nullptr,
         [](CMainFrame& f) { f.FileClose(); }},
        {cmd::kImportCsv, "Import csv File...", "", M::File, nullptr, true, nullptr, nullptr,
         [](CMainFrame& f) { f.ImportCsv(); }},
        {cmd::kImportBase, "Import Base File...", "", M::File, nullptr, false, nullptr, nullptr,
         [](CMainFrame& f) { f.ImportBase(); }},
        {cmd::kImportHeadingCal, "Import Heading Cal File...", "", M::File, nullptr, false, nullptr,
         nullptr, [](CMainFrame& f) { f.ImportHeadingCal(); }},
        {cmd::kExportTimeSeriesCsv, "Export Time Series as csv File...", "", M::File, nullptr, true,
         CanExportCsv, nullptr, [](CMainFrame& f) { f.ExportTimeSeriesCsv(); }},
        {cmd::kExportAcqCsv, "Export csv File...", "", M::File, nullptr, false, nullptr, nullptr,
         [](CMainFrame& f) { f.ExportAcqCsv(); }},
        {cmd::kExportGpx, "Export GPX File...", "", M::File, nullptr, false, nullptr, nullptr,
         [](CMainFrame& f) { f.ExportGpx(); }},
        {cmd::kExportXyz, "Export XYZ Data...", "", M::File, nullptr, false, CanExportXyz, nullptr,
         [](CMainFrame& f) { f.ExportXyz(); }},
        {cmd::kExportGrid, "Export Grid...", "", M::File, nullptr, false, CanExportGrid, nullptr,
         [](CMainFrame& f) { f.ExportGrid(); }},
        {cmd::kExportGeoPackage, "Export GeoPackage...", "", M::File, nullptr, false,
         CanExportGeoPackage, nullptr, [](CMainFrame& f) { f.ExportGeoPackage(); }},
        {cmd::kExportKml, "Export Plot to Google Earth KML file...", "", M::File, nullptr, true,
         CanExportKml, nullptr, ViewCommand<cmd::kExportKml>},
        {cmd::kExportBmp, "Export Plot to Bmp File...", "", M::File, nullptr, false,
         CanExportPicture, nullptr, ViewCommand<cmd::kExportBmp>},
        {cmd::kExportJpg, "Export Plot to JPG File...", "", M::File, nullptr, false,
         CanExportPicture, nullptr, ViewCommand<cmd::kExportJpg>},
        {cmd::kExportPng, "Export Plot to PNG file...", "", M::File, nullptr, false,
         CanExportPicture, nullptr, ViewCommand<cmd::kExportPng>},
        {cmd::kAppExit, "E&xit\tCtrl+Q", "", M::File, nullptr, true, nullptr, nullptr,
         [](CMainFrame& f) { f.close(); }},
        // Edit: processing of the readings, lines and acquisitions
        {cmd::kLowPassFilter, "Low Pass Filter and Background Field Removal...", "", M::Edit,
         nullptr, false, nullptr, nullptr, Dialog<RunLowPassFilterDialog>},
        {cmd::kBaseCorrection, "Base Correction...", "", M::Edit, nullptr, false, nullptr, nullptr,
         Dialog<RunBaseCorrectionDialog>},
        {cmd::kLevelCorrection, "Level Correction...", "", M::Edit, nullptr, false, nullptr,
         nullptr, Dialog<RunLevelCorrectionDialog>},
        {cmd::kTieLevel, "Tie-Line Leveling...", "", M::Edit, nullptr, false, nullptr, nullptr,
         Dialog<RunTieLevelDialog>},
        {cmd::kQualityControl, "Quality Control...", "", M::Edit, nullptr, false, nullptr, nullptr,
         Dialog<RunQualityControlDialog>},
        {cmd::kHeadingCompensation, "Heading Compensation...", "", M::Edit, nullptr, false, nullptr,
         nullptr, Dialog<RunHeadingCompensationDialog>},
        {cmd::kUndoHeadingCompensation, "Undo Heading Compensation", "", M::Edit, nullptr, false,
         CanUndoCompensation, nullptr, Dialog<RunUndoHeadingCompensation>},
        {cmd::kEnableAllCurrent, "Current Acquisition", "", M::Edit, "Enable All Records", true,
         nullptr, nullptr, DocCommand<&CKelvorateDoc::EnableAllRecords, true, false>},
        {cmd::kEnableAllAll, "All Acquisitions", "", M::Edit, "Enable All Records", false, nullptr,
         nullptr, DocCommand<&CKelvorateDoc::EnableAllRecords, true, true>},
        {cmd::kDisableAllCurrent, "Current Acquisition", "", M::Edit, "Disable All Records", false,
         nullptr, nullptr, DocCommand<&CKelvorateDoc::EnableAllRecords, false, false>},
        {cmd::kDisableAllAll, "All Acquisitions", "", M::Edit, "Disable All Records", false,
         nullptr, nullptr, DocCommand<&CKelvorateDoc::EnableAllRecords, false, true>},
        {cmd::kRedoRecords, "Redo Current Acq.Dis/Enable(Y)", "", M::Edit, nullptr, false, nullptr,
         nullptr, DocCommand<&CKelvorateDoc::RedoRecordEdit>},
        {cmd::kUndoRecords, "Undo Current Acq.Dis/Enable(Z)", "", M::Edit, nullptr, false, nullptr,
         nullptr, DocCommand<&CKelvorateDoc::UndoRecordEdit>},
        {cmd::kDeleteDisabledCurrent, "Current Acquisition", "", M::Edit, "Delete Disabled Records",
         false, nullptr, nullptr, DocCommand<&CKelvorateDoc::DeleteDisabledRecords, false>},
        {cmd::kDeleteDisabledAll, "All Acquisitions", "", M::Edit, "Delete Disabled Records", false,
         nullptr, nullptr, DocCommand<&CKelvorateDoc::DeleteDisabledRecords, true>},
        {cmd::kAutoLine, "Auto Line Generation...", "", M::Edit, nullptr, true, nullptr, nullptr,
         Dialog<RunAutoLineDialog>},
        {cmd::kLineDefinition, "Line Definition...", "", M::Edit, nullptr, false, nullptr, nullptr,
         Dialog<RunLineDefinitionDialog>},
        {cmd::kDeleteLineCurrent, "Current Acquisition", "", M::Edit, "Delete Line", false, nullptr,
         nullptr, DocCommand<&CKelvorateDoc::DeleteLineCommand, false>},
        {cmd::kDeleteLineAll, "All Acquisition", "", M::Edit, "Delete Line", false, nullptr,
         nullptr, DocCommand<&CKelvorateDoc::DeleteLineCommand, true>},
        {cmd::kSplitByTimeGap, "Split Acquisition By Time Gap...", "", M::Edit, nullptr, true,
         CanSplitByTimeGap, nullptr, Dialog<RunSplitGapDialog>},
        {cmd::kSplitIntoParts, "Split Current Acquisition...", "", M::Edit, nullptr, false, nullptr,
         nullptr, Dialog<RunSplitPartsDialog>},
        {cmd::kCombineAcquisitions, "Combine All Acquisition into Single Acquisition", "", M::Edit,
         nullptr, false, nullptr, nullptr, DocCommand<&CKelvorateDoc::CombineAllAcquisitions>},
        {cmd::kDeleteCurrentAcq, "Delete Current Acquisition", "", M::Edit, nullptr, false, nullptr,
         nullptr, DocCommand<&CKelvorateDoc::DeleteCurrentAcquisition>},
        // Routed but not in a menu: one click without undo would throw the whole survey away.
        {cmd::kClearAcquisitions, "Clear Acquisition List", "", M::None, nullptr, false, nullptr,
         nullptr, DocCommand<&CKelvorateDoc::ClearAcquisitions>},
        // View
        {cmd::kViewToolbar, "&Toolbar", "", M::View, nullptr, false, nullptr, ToolbarShown,
         [](CMainFrame& f) { f.ShowToolbar(!f.ToolbarShown()); }},
        {cmd::kViewStatusBar, "&Status Bar", "", M::View, nullptr, false, nullptr, StatusBarShown,
         [](CMainFrame& f) { f.ShowStatusBar(!f.StatusBarShown()); }},
        {cmd::kPlotType0 + 0, "Current Acq. Location Map\tCtrl+1", "", M::View, "Plot Type", true,
         CanUseLists, IsPlotType<0>, PlotTypeItem<0>},
        {cmd::kPlotType0 + 1, "Time Series\tCtrl+2", "", M::View, "Plot Type", false, CanUseLists,
         IsPlotType<1>, PlotTypeItem<1>},
        {cmd::kPlotType0 + 2, "Survey Location Map\tCtrl+3", "", M::View, "Plot Type", false,
         CanUseLists, IsPlotType<2>, PlotTypeItem<2>},
        {cmd::kPlotType0 + 3, "Total Field Profile\tCtrl+4", "", M::View, "Plot Type", false,
         CanUseLists, IsPlotType<3>, PlotTypeItem<3>},
        {cmd::kPlotType0 + 4, "Total Field Image\tCtrl+5", "", M::View, "Plot Type", false,
         CanUseLists, IsPlotType<4>, PlotTypeItem<4>},
        // The derived pictures: along-line transforms of the field, as profiles and images.
        {cmd::kPlotType0 + 5, "Vertical Gradient Profile", "", M::View, "Plot Type", false,
         CanUseLists, IsPlotType<5>, PlotTypeItem<5>},
        {cmd::kPlotType0 + 6, "Upward Continuation Profile", "", M::View, "Plot Type", false,
         CanUseLists, IsPlotType<6>, PlotTypeItem<6>},
        {cmd::kPlotType0 + 7, "Downward Continuation Profile", "", M::View, "Plot Type", false,
         CanUseLists, IsPlotType<7>, PlotTypeItem<7>},
        {cmd::kPlotType0 + 8, "Vertical Gradient Image", "", M::View, "Plot Type", false,
         CanUseLists, IsPlotType<8>, PlotTypeItem<8>},
        {cmd::kPlotType0 + 9, "Upward Continuation Image", "", M::View, "Plot Type", false,
         CanUseLists, IsPlotType<9>, PlotTypeItem<9>},
        {cmd::kPlotType0 + 10, "Downward Continuation Image", "", M::View, "Plot Type", false,
         CanUseLists, IsPlotType<10>, PlotTypeItem<10>},
        {cmd::kFourthDifference, "Fourth Difference Channel", "", M::View, nullptr, true,
         CanUseLists, IsFourthDifferenceShown, Navigate<&CKelvorateDoc::ToggleFourthDifference>},
        {cmd::kProfileSettings, "Profile Display Setting...", "", M::View, nullptr, true,
         CanProfileSettings, nullptr, Dialog<RunProfileDisplayDialog>},
        {cmd::kImageSettings, "Image Display Setting...", "", M::View, nullptr, false,
         CanImageSettings, nullptr, Dialog<RunImageDisplayDialog>},
        {cmd::kGridTransforms, "Grid Transforms...", "", M::View, nullptr, false, CanGridTransforms,
         nullptr, [](CMainFrame& f) { f.GridTransforms(); }},
        // Help
        {cmd::kAppAbout, "&About Kelvorate...", "", M::Help, nullptr, false, nullptr, nullptr,
         [](CMainFrame& f) { f.ShowAbout(); }},
        // Tool bar
        {cmd::kDataPointEdit, "Data Point Edit", "Data Point Edit", M::None, nullptr, false,
         nullptr, IsDataPointEdit, Navigate<&CKelvorateDoc::ToggleDataPointEdit>},
        {cmd::kHide, "Hide", "Hide", M::None, nullptr, false, nullptr, IsHide,
         Navigate<&CKelvorateDoc::ToggleHide>},
        {cmd::kAdvancedEdit, "Advanced Edit", "Advanced Edit", M::None, nullptr, false,
         CanAdvancedEdit, IsAdvancedEdit, Navigate<&CKelvorateDoc::ToggleAdvancedEdit>},
        {cmd::kRefresh, "Refresh", "Refresh  ", M::None, nullptr, false, CanNavigate, nullptr,
         DocCommand<&CKelvorateDoc::RefreshImages>},
        {cmd::kNext, "Next", "Next", M::None, nullptr, false, CanNavigate, nullptr,
         NavigateAndRefresh<&CKelvorateDoc::Next>},
        {cmd::kPrevious, "Previous", "Previous", M::None, nullptr, false, CanNavigate, nullptr,
         NavigateAndRefresh<&CKelvorateDoc::Previous>},
        {cmd::kZoomIn, "Zoom In", "Zoom In", M::None, nullptr, false, nullptr, nullptr,
         Navigate<&CKelvorateDoc::ZoomIn>},
        {cmd::kZoomOut, "Zoom Out", "Zoom Out", M::None, nullptr, false, nullptr, nullptr,
         Navigate<&CKelvorateDoc::ZoomOut>},
        {cmd::kManualLineLeveling, "Manual Line Leveling", "Manual Line Leveling", M::None, nullptr,
         false, nullptr, IsManualLineLeveling, Navigate<&CKelvorateDoc::ToggleManualLineLeveling>},
        {cmd::kMoveUp, "Move Up", "Move Up", M::None, nullptr, false, nullptr, nullptr,
         Navigate<&CKelvorateDoc::MoveUp>},
        {cmd::kMoveDown, "Move Down", "Move Down", M::None, nullptr, false, nullptr, nullptr,
         Navigate<&CKelvorateDoc::MoveDown>},
        {cmd::kSwitchView, "Switch View", "Switch View", M::None, nullptr, false, CanNavigate,
         nullptr, NavigateAndRefresh<&CKelvorateDoc::SwitchView>},
        {cmd::kHome, "Home", "Home", M::None, nullptr, false, nullptr, nullptr,
         Navigate<&CKelvorateDoc::Home>},
        {cmd::kUndoTool, "Undo", "Undo", M::None, nullptr, false, CanUndoRedoTools, nullptr,
         DocCommand<&CKelvorateDoc::UndoRecordEdit>},
        {cmd::kRedoTool, "Redo", "Redo", M::None, nullptr, false, CanUndoRedoTools, nullptr,
         DocCommand<&CKelvorateDoc::RedoRecordEdit>},
        {cmd::kDisableAdvanced, "Disable in Advanced Edit", "Disable in Advanced Edit", M::None,
         nullptr, false, CanAdvancedEnableDisable, nullptr, ViewCommand<cmd::kDisableAdvanced>},
        {cmd::kEnableAdvanced, "Enable in Advanced Edit", "Enable in Advanced Edit", M::None,
         nullptr, false, CanAdvancedEnableDisable, nullptr, ViewCommand<cmd::kEnableAdvanced>},
        {cmd::kAddLineAdvanced, "Add Line in Advanced Edit", "Add Line in Advanced Edit", M::None,
         nullptr, false, CanAdvancedLineTools, nullptr, ViewCommand<cmd::kAddLineAdvanced>},
        {cmd::kExpandSelection, "Expand Selection in Advanced Edit",
         "Expand Selection in Advanced Edit", M::None, nullptr, false, CanAdvancedLineTools,
         nullptr, ViewCommand<cmd::kExpandSelection>},
        {cmd::kShrinkSelection, "Shink Selection in Advanced Edit",
         "Shink Selection in Advanced Edit", M::None, nullptr, false, CanAdvancedLineTools, nullptr,
         ViewCommand<cmd::kShrinkSelection>},
    };
}

}  // namespace

const std::vector<CommandSpec>& CommandTable() {
    // A function-local static is initialised only once, on the first call, even if first calls
    // race. The vector lives until the program ends, so pointers into it stay valid.
    static const std::vector<CommandSpec> table = BuildTable();
    return table;
}

const CommandSpec* FindCommand(int id) {
    const auto& table = CommandTable();
    // Linear search in table order, so if two entries shared an id, the first would win.
    const auto it =
        std::find_if(table.begin(), table.end(), [id](const CommandSpec& c) { return c.Id == id; });
    // An unknown id gives nullptr, which callers have to handle.
    return it == table.end() ? nullptr : &*it;
}

QString MenuTextOf(const CommandSpec& spec) {
    const QString text = QString::fromUtf8(spec.Text);
    // Returns everything before the first tab. For "&New", a tab and "Ctrl+N", the result is
    // "&New". A text without a tab is returned whole.
    return text.section(QLatin1Char('\t'), 0, 0);
}

QKeySequence ShortcutOf(const CommandSpec& spec) {
    const QString text = QString::fromUtf8(spec.Text);
    const qsizetype tab = text.indexOf(QLatin1Char('\t'));
    // The part after the first tab is parsed as PortableText, the English form written in source,
    // so "Ctrl+1" reads the same in every locale. A text without a tab gives an empty sequence,
    // which means no shortcut.
    return tab < 0 ? QKeySequence() : QKeySequence(text.mid(tab + 1), QKeySequence::PortableText);
}

}  // namespace kv
