// The main window: the view in the middle, the tool bar with its two lists, the status bar, and
// the menus built from the command table. It routes every command to the document, the view or
// a dialog, and is the document's observer: it repaints the view, refreshes the tool bar lists
// and shows the modified mark in the title.
#pragma once

#include <QHash>
#include <QMainWindow>
#include <string>
#include <vector>

#include "app/framework/FileDialogs.h"
#include "document/KelvorateDoc.h"

class QAction;
class QMenu;

namespace kv {

class CKelvorateView;
class CMagBar;
class CStatusPanes;
class CRecentFiles;

class CMainFrame : public QMainWindow, public DocObserver {
    Q_OBJECT
public:
    explicit CMainFrame(CKelvorateDoc& doc, QWidget* parent = nullptr);
    ~CMainFrame() override;

    CKelvorateDoc& Doc() const { return doc_; }
    CKelvorateView& View() const { return *view_; }
    CMagBar& Bar() const { return *bar_; }
    CStatusPanes& Status() const { return *status_; }
    CRecentFiles& RecentFiles() const { return *recent_; }
    QAction* Action(int id) const { return actions_.value(id, nullptr); }
    QMenu* RecentMenuHost() const { return fileMenu_; }
    // The file dialogs the commands use; tests put their own in.
    FileDialogHooks& FileDialogs() { return fileDialogs_; }

    // Runs a command as its menu item would: nothing when it is disabled or while a long
    // command runs. The enable and check marks are brought up to date afterwards.
    void RunCommand(int id);
    // Enables and ticks every action and the two lists from the document's rules.
    void UpdateCommandUi();

    void Redraw();
    void RedrawIf(bool due) {
        if (due) Redraw();
    }

    // ---- file commands (MainFrameFile.cpp) ----
    void FileNew();
    void FileOpen();
    bool FileSave();
    bool FileSaveAs();
    void FileClose();
    // Opens a project after the save question; false when cancelled or the file was refused
    // (the message is shown and the document stays as it was).
    // unreadable, when given, tells whether the project itself could not be read (as opposed
    // to the user cancelling the save question or the wait for another program's lock).
    bool OpenProject(const QString& path, bool* unreadable = nullptr);
    // Writes the project; on success it becomes the document's file and heads the recent list.
    bool SaveProject(const QString& path);
    // The save question before the document is replaced; false stops the action.
    bool MaybeSave();
    QString DocumentName() const;

    // ---- imports and exports (MainFrameData.cpp) ----
    void ImportCsv();
    void ImportBase();
    void ImportHeadingCal();
    void ExportTimeSeriesCsv();
    void ExportAcqCsv();
    void ExportGpx();
    void ExportXyz();
    void ExportGrid();
    void ExportGeoPackage();
    // "Grid Transforms...": the dialog on the image shown.
    void GridTransforms();
    void ShowAbout();

    // ---- the tool bar lists ----
    void SelectPlotTypeFromList(int index);
    void SelectAcquisitionFromList(int index);

    bool ToolbarShown() const;
    void ShowToolbar(bool shown);
    bool StatusBarShown() const;
    void ShowStatusBar(bool shown);

    // ---- DocObserver ----
    void RedrawAllViews() override;
    void RefreshToolbarLists() override;
    void ModifiedChanged(bool modified) override;
    // Changes made outside the menus (keys and mouse in the view) update the marks too.
    void DocumentChanged(unsigned changes) override;

    // Messages of the document, one box each.
    void ShowDocMessages(const std::vector<std::string>& texts);

    // The file dialogs, opened in the project's folder or the last one of the kind of file; a
    // choice becomes the last folder of its kind. Empty when cancelled.
    QStringList AskOpenFiles(FileDialogSpec spec);
    QString AskSaveFile(FileDialogSpec spec);
    QString AskFolder(const QString& title);

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    using FolderExport = std::vector<std::string> (CKelvorateDoc::*)(const std::string&,
                                                                     const ProgressFn&);
    // One file per acquisition into a folder the user picks.
    void ExportIntoFolder(const QString& title, FolderExport write);
    void CreateActions();
    void CreateMenus();
    void RebuildRecentMenu();
    void UpdateTitle();

    CKelvorateDoc& doc_;
    CKelvorateView* view_ = nullptr;
    CMagBar* bar_ = nullptr;
    CStatusPanes* status_ = nullptr;
    CRecentFiles* recent_ = nullptr;
    QMenu* fileMenu_ = nullptr;
    QAction* recentAnchor_ = nullptr;  // the recent files go before it
    QList<QAction*> recentActions_;
    QHash<int, QAction*> actions_;
    FileDialogHooks fileDialogs_;
    // Size and modification time of the project file when it was last read or written.
};

}  // namespace kv
