/*
 * Builds the tool bar: each tool action is added followed by a separator, then two fixed-width
 * combo boxes, one filled with the plot-type names and one for acquisitions that Refresh fills
 * later. Refresh and ClearAcquisitionList change the lists with their signals blocked, so these
 * updates do not look like choices the user made. The bar filters key presses on both lists and on
 * their drop-down views; on Escape it emits ListDismissed on the next turn of the event loop, so
 * the owner can hand focus back. AddLists must run before Refresh, ClearAcquisitionList or
 * SetListsEnabled, because those use the list pointers it sets.
 */
#include "app/MagBar.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QTimer>

#include "app/commands/CommandIds.h"

namespace kv {

namespace {
// The list width is this count times the list font's average character width; with an average of 6
// pixels, a list is 216 pixels wide.
constexpr int kListWidthChars = 36;    // average characters
constexpr int kListDropDownRows = 12;  // lines of text in an open list
}  // namespace

CMagBar::CMagBar(QWidget* parent) : QToolBar(QStringLiteral("Toolbar"), parent) {
    setObjectName(QStringLiteral("MagBar"));
    setIconSize(QSize(16, 16));
    setMovable(true);
    setAllowedAreas(Qt::AllToolBarAreas);
    listFont_ = QFont(QStringLiteral("MS Sans Serif"), 8);
    // The style hint lets font matching pick a sans-serif substitute when the named family is not
    // installed.
    listFont_.setStyleHint(QFont::SansSerif);
}

// The vector is built once on the first call and kept for the whole run, so callers may keep the
// returned reference.
const std::vector<int>& CMagBar::ToolIds() {
    static const std::vector<int> ids = {cmd::kDataPointEdit,
                                         cmd::kHide,
                                         cmd::kAdvancedEdit,
                                         cmd::kRefresh,
                                         cmd::kNext,
                                         cmd::kPrevious,
                                         cmd::kZoomIn,
                                         cmd::kZoomOut,
                                         cmd::kManualLineLeveling,
                                         cmd::kMoveUp,
                                         cmd::kMoveDown,
                                         cmd::kSwitchView,
                                         cmd::kHome,
                                         cmd::kUndoTool,
                                         cmd::kRedoTool,
                                         cmd::kDisableAdvanced,
                                         cmd::kEnableAdvanced,
                                         cmd::kAddLineAdvanced,
                                         cmd::kExpandSelection,
                                         cmd::kShrinkSelection};
    return ids;
}

QStringList CMagBar::PlotTypeNames() {
    return {QStringLiteral("Current Acq. Location Map"),
            QStringLiteral("Time Series"),
            QStringLiteral("Survey Location Map"),
            QStringLiteral("Total Field Profile"),
            QStringLiteral("Total Field Image"),
            QStringLiteral("Vertical Gradient Profile"),
            QStringLiteral("Upward Continuation Profile"),
            QStringLiteral("Downward Continuation Profile"),
            QStringLiteral("Vertical Gradient Image"),
            QStringLiteral("Upward Continuation Image"),
            QStringLiteral("Downward Continuation Image")};
}

void CMagBar::AddTool(QAction* action) {
    addAction(action);
    addSeparator();
}

QComboBox* CMagBar::MakeList(int id, const QString& toolTip) {
    auto* list = new QComboBox(this);
    list->setObjectName(id == cmd::kPlotTypeList ? QStringLiteral("PlotTypeList")
                                                 : QStringLiteral("AcquisitionList"));
    list->setFont(listFont_);
    list->setToolTip(toolTip);
    list->setStatusTip(toolTip);
    const QFontMetrics metrics(listFont_);
    list->setFixedWidth(kListWidthChars * metrics.averageCharWidth());
    list->setMaxVisibleItems(kListDropDownRows);
    // Styles that open the list around the current entry ignore the row limit; a plain drop-down
    // keeps a survey of many flights from filling the screen.
    list->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    // Both the combo box and its popup view are filtered, because Escape in an open drop-down
    // reaches the view, not the box.
    list->installEventFilter(this);
    list->view()->installEventFilter(this);
    list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    list->setFocusPolicy(Qt::StrongFocus);
    addWidget(list);
    return list;
}

void CMagBar::AddLists() {
    plotTypes_ = MakeList(cmd::kPlotTypeList, QStringLiteral("Select Plot Type"));
    plotTypes_->addItems(PlotTypeNames());
    plotTypes_->setCurrentIndex(0);
    addSeparator();
    acquisitions_ = MakeList(cmd::kAcquisitionList, QStringLiteral("Select Acquisition"));
}

void CMagBar::Refresh(const ToolbarLists& lists) {
    if (!lists.Update) return;
    const QSignalBlocker blockTypes(plotTypes_);
    const QSignalBlocker blockAcqs(acquisitions_);
    // The signals stay blocked until the function returns, so neither this index change nor the
    // clear and refill below report a selection change.
    plotTypes_->setCurrentIndex(lists.PlotTypeIndex);
    acquisitions_->clear();
    for (const std::string& name : lists.AcqNames)
        acquisitions_->addItem(QString::fromStdString(name));
    // The index is set after the refill because clear leaves no current entry; an index of -1
    // leaves the list with no entry selected.
    acquisitions_->setCurrentIndex(lists.CurrentAcq);
}

bool CMagBar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
        // After the list has closed its drop-down, which takes the focus back to the list.
        QTimer::singleShot(0, this, &CMagBar::ListDismissed);
    // The event is never consumed here, so the list still closes its drop-down on Escape as usual.
    return QToolBar::eventFilter(watched, event);
}

void CMagBar::ClearAcquisitionList() {
    const QSignalBlocker block(acquisitions_);
    acquisitions_->clear();
}

void CMagBar::SetListsEnabled(bool enabled) {
    plotTypes_->setEnabled(enabled);
    acquisitions_->setEnabled(enabled);
}

}  // namespace kv
