/*
 * Implements the main window's construction, its command routing and its role as the document's
 * observer. The constructor creates the view, one action per command-table entry, the tool bar
 * from those actions, the status bar and the menus. It then wires up the lists, the recent-files
 * list and the view's messages, and registers the window with the document; the destructor removes
 * that registration. Every command goes through RunCommand, which checks the table's enable rule
 * and afterwards refreshes all enable and check marks; each menu refreshes the marks again as it
 * opens. While a long command runs, menu commands, list choices, recent entries, drops and closing
 * are all refused.
 */
#include "app/MainFrame.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QSignalBlocker>
#include <QStatusBar>

#include "app/MagBar.h"
#include "app/RecentFiles.h"
#include "app/StatusPanes.h"
#include "app/ToolIcons.h"
#include "app/commands/CommandIds.h"
#include "app/commands/CommandTable.h"
#include "app/framework/MessageBoxes.h"
#include "app/framework/ProgressRunner.h"
#include "app/view/KelvorateView.h"

namespace kv {

namespace {
constexpr int kDefaultWidth = 1280;
constexpr int kDefaultHeight = 800;
}  // namespace

CMainFrame::CMainFrame(CKelvorateDoc& doc, QWidget* parent)
    : QMainWindow(parent), doc_(doc), fileDialogs_(NativeFileDialogs()) {
    setObjectName(QStringLiteral("MainFrame"));
    setWindowIcon(ApplicationIcon());
    view_ = new CKelvorateView(doc_, this);
    setCentralWidget(view_);
    recent_ = new CRecentFiles(this);
    // The actions must exist before the bar and the menus are built, because both look them up by
    // id through Action.
    CreateActions();
    bar_ = new CMagBar(this);
    for (int id : CMagBar::ToolIds()) bar_->AddTool(Action(id));
    bar_->AddLists();
    addToolBar(Qt::TopToolBarArea, bar_);
    status_ = new CStatusPanes(this);
    setStatusBar(status_);
    CreateMenus();
    connect(view_, &CKelvorateView::StatusMessage, status_, &CStatusPanes::ShowMessage);
    connect(bar_->PlotTypeList(), &QComboBox::activated, this, &CMainFrame::SelectPlotTypeFromList);
    connect(bar_->AcquisitionList(), &QComboBox::activated, this,
            &CMainFrame::SelectAcquisitionFromList);
    connect(recent_, &CRecentFiles::Changed, this, &CMainFrame::RebuildRecentMenu);
    connect(bar_, &CMagBar::ListDismissed, view_, [this] { view_->setFocus(); });
    setAcceptDrops(true);
    resize(kDefaultWidth, kDefaultHeight);
    // Registered once the view, the bar and the status bar exist, because the observer calls reach
    // the view and the bar.
    doc_.SetObserver(this);
    view_->setFocus();
    UpdateTitle();
    UpdateCommandUi();
}

CMainFrame::~CMainFrame() {
    // Unregistered so that the document, which the application object destroys after the frame,
    // never calls a destroyed observer.
    doc_.SetObserver(nullptr);
}

void CMainFrame::CreateActions() {
    for (const CommandSpec& spec : CommandTable()) {
        auto* action = new QAction(MenuTextOf(spec), this);
        action->setData(spec.Id);
        action->setShortcut(ShortcutOf(spec));
        // An empty tool tip marks a menu-only command, which gets neither a tip nor an icon.
        if (*spec.ToolTip) {
            action->setToolTip(QString::fromUtf8(spec.ToolTip));
            action->setIcon(ToolIcon(spec.Id));
        }
        // Only commands with a check rule are checkable; UpdateCommandUi sets their ticks.
        action->setCheckable(spec.Checked != nullptr);
        const int id = spec.Id;
        connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
        addAction(action);  // accelerators work with the menu bar hidden too
        actions_.insert(id, action);
    }
}

void CMainFrame::CreateMenus() {
    // Slot 0 is null so that a MenuGroup value indexes its menu directly; entries whose group maps
    // to slot 0 get no menu item but still have their action and shortcut.
    QMenu* menus[] = {nullptr, menuBar()->addMenu(QStringLiteral("&File")),
                      menuBar()->addMenu(QStringLiteral("&Edit")),
                      menuBar()->addMenu(QStringLiteral("&View")),
                      menuBar()->addMenu(QStringLiteral("&Help"))};
    fileMenu_ = menus[static_cast<int>(MenuGroup::File)];
    QHash<QString, QMenu*> submenus;
    for (const CommandSpec& spec : CommandTable()) {
        QMenu* menu = menus[static_cast<int>(spec.Menu)];
        if (!menu) continue;
        // Exit gets two separators. The first is the anchor before which the recent files are
        // inserted, so the recent files sit between two separators just above Exit.
        if (spec.Id == cmd::kAppExit) {
            recentAnchor_ = menu->addSeparator();
            menu->addSeparator();
        } else if (spec.SeparatorBefore) {
            menu->addSeparator();
        }
        if (spec.Submenu) {
            const QString key = QString::fromUtf8(spec.Submenu);
            // Submenus are keyed by title alone, so two entries naming the same submenu share the
            // first one created, even when they belong to different menus.
            if (!submenus.contains(key)) submenus.insert(key, menu->addMenu(key));
            menu = submenus.value(key);
        }
        menu->addAction(Action(spec.Id));
    }
    for (QMenu* menu : menus) {
        if (menu) connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandUi);
    }
    for (QMenu* submenu : submenus) {
        connect(submenu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandUi);
    }
    // Needs fileMenu_ and recentAnchor_, so it runs only after the loop, which sets the anchor at
    // the Exit entry.
    RebuildRecentMenu();
}

void CMainFrame::RebuildRecentMenu() {
    for (QAction* action : recentActions_) {
        fileMenu_->removeAction(action);
        // deleteLater is used rather than delete because this rebuild can run from inside the
        // triggered handler of one of these same actions.
        action->deleteLater();
    }
    recentActions_.clear();
    const QStringList files = recent_->Files();
    if (files.isEmpty()) {
        // With no recent files, a disabled placeholder keeps the slot visible in the menu.
        auto* placeholder = new QAction(QStringLiteral("Recent File"), this);
        placeholder->setEnabled(false);
        recentActions_ << placeholder;
    }
    QStringList names;
    for (const QString& path : files) names << QFileInfo(path).fileName();
    for (int i = 0; i < files.size(); ++i) {
        const QString path = files[i];
        // Projects of the same name in different folders are told apart by their folders.
        const QString shown = names.count(names[i]) > 1 ? QDir::toNativeSeparators(path) : names[i];
        // Example: a/site.mag and b/site.mag both show their full native paths, while a lone
        // c/other.mag shows only other.mag.
        auto* action = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(shown), this);
        // The data is the first recent-file id plus the position, so the first entry carries
        // kFileMru1 and the fifth carries kFileMru1 + 4.
        action->setData(cmd::kFileMru1 + i);
        action->setStatusTip(path);
        connect(action, &QAction::triggered, this, [this, path] {
            // An entry that cannot be opened leaves the menu, as desktops do; the action that
            // runs this is deleted with the rebuilt menu later, so the path is a copy.
            bool unreadable = false;
            // Only a refused read removes the entry; cancelling the save question leaves it in the
            // list.
            if (!CommandRunning() && !OpenProject(path, &unreadable) && unreadable)
                recent_->Remove(path);
            UpdateCommandUi();
        });
        recentActions_ << action;
    }
    fileMenu_->insertActions(recentAnchor_, recentActions_);
}

void CMainFrame::RunCommand(int id) {
    const CommandSpec* spec = FindCommand(id);
    if (!spec || CommandRunning()) return;
    // This also catches a stale enabled state: a command triggered while its rule says no only
    // refreshes the marks.
    if (spec->Enabled && !spec->Enabled(*this)) {
        UpdateCommandUi();
        return;
    }
    spec->Handler(*this);
    UpdateCommandUi();
}

void CMainFrame::UpdateCommandUi() {
    for (const CommandSpec& spec : CommandTable()) {
        QAction* action = Action(spec.Id);
        // A command without an enable rule is always enabled.
        action->setEnabled(!spec.Enabled || spec.Enabled(*this));
        if (spec.Checked) action->setChecked(spec.Checked(*this));
    }
    bar_->SetListsEnabled(doc_.CanUseToolbarLists());
}

void CMainFrame::Redraw() {
    view_->RedrawFromDocument();
}

void CMainFrame::RedrawAllViews() {
    Redraw();
}

void CMainFrame::RefreshToolbarLists() {
    bar_->Refresh(doc_.ToolbarListContents());
    UpdateCommandUi();
}

void CMainFrame::ModifiedChanged(bool modified) {
    setWindowModified(modified);
}

void CMainFrame::DocumentChanged(unsigned) {
    UpdateCommandUi();
}

void CMainFrame::ShowDocMessages(const std::vector<std::string>& texts) {
    ShowMessages(this, texts);
}

void CMainFrame::SelectPlotTypeFromList(int index) {
    if (CommandRunning()) return;
    // Only a change of what is shown repaints; nothing else is refreshed.
    if (doc_.SelectPlotType(index)) {
        update();
        Redraw();
    }
    // The plot-type menu items come this way too.
    const QSignalBlocker block(bar_->PlotTypeList());
    // With its signals blocked, the list follows the choice without reporting an index change of
    // its own.
    bar_->PlotTypeList()->setCurrentIndex(index);
    view_->setFocus();
    UpdateCommandUi();
}

void CMainFrame::SelectAcquisitionFromList(int index) {
    if (CommandRunning()) return;
    doc_.SelectAcquisition(index);
    // The window repaints even when the entry was already current.
    update();
    Redraw();
    view_->setFocus();
    UpdateCommandUi();
}

bool CMainFrame::ToolbarShown() const {
    // isVisibleTo asks whether the bar would show together with this window, so the answer holds
    // even while the window itself is hidden or minimised.
    return bar_->isVisibleTo(this);
}
void CMainFrame::ShowToolbar(bool shown) {
    bar_->setVisible(shown);
}
bool CMainFrame::StatusBarShown() const {
    return status_->isVisibleTo(this);
}
void CMainFrame::ShowStatusBar(bool shown) {
    status_->setVisible(shown);
}

void CMainFrame::UpdateTitle() {
    // [*] is Qt's placeholder, which setWindowModified turns into the modified mark or hides.
    setWindowTitle(DocumentName() + QStringLiteral("[*] - ") + kAppTitle);
    setWindowModified(doc_.IsModified());
}

QString CMainFrame::DocumentName() const {
    return doc_.PathName.empty() ? QStringLiteral("Untitled")
                                 : QFileInfo(QString::fromStdString(doc_.PathName)).fileName();
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // The close is refused while a long command runs or when the save question is cancelled; the
    // recent files are stored only when the close is accepted.
    if (CommandRunning() || !MaybeSave()) {
        event->ignore();
        return;
    }
    recent_->Store();
    event->accept();
}

namespace {
// The first project file among dropped URLs, or an empty text.
QString DroppedProject(const QMimeData* mime) {
    // Only local files whose suffix is mag in any letter case qualify; for example, Survey.MAG is
    // accepted, but a web URL or a .csv file is not.
    if (!mime || !mime->hasUrls()) return {};
    for (const QUrl& url : mime->urls()) {
        if (url.isLocalFile() && QFileInfo(url.toLocalFile())
                                         .suffix()
                                         .compare(QLatin1String("mag"), Qt::CaseInsensitive) == 0)
            return url.toLocalFile();
    }
    return {};
}
}  // namespace

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    // A drag without a project is not accepted, so the cursor shows that it cannot be dropped.
    if (!DroppedProject(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
    const QString path = DroppedProject(event->mimeData());
    // A drop during a long command is neither accepted nor acted on.
    if (path.isEmpty() || CommandRunning()) return;
    event->acceptProposedAction();
    OpenProject(path);
    UpdateCommandUi();
}

}  // namespace kv
