// File commands of the main window: New, Open, Save, Save As, Close, the recent files, and the
// questions that keep unsaved work and other programs' changes from being lost.
#include <QApplication>
#include <QMessageBox>
#include <optional>

#include "app/MagBar.h"
#include "app/MainFrame.h"
#include "app/RecentFiles.h"
#include "app/framework/MessageBoxes.h"
#include "app/framework/ProgressRunner.h"

namespace kv {

bool CMainFrame::MaybeSave() {
    // A survey without acquisitions has nothing a save could keep.
    if (!doc_.IsModified() || !doc_.CanSave()) return true;
    QMessageBox box(QMessageBox::Warning, kAppTitle,
                    QStringLiteral("Save changes to %1?").arg(DocumentName()),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
    box.setDefaultButton(QMessageBox::Save);
    switch (box.exec()) {
        case QMessageBox::Save:
            return FileSave();  // a failed or cancelled save stops the action
        case QMessageBox::Discard:
            return true;
        default:
            return false;
    }
}

void CMainFrame::FileNew() {
    if (!MaybeSave()) return;
    // A new document starts an empty survey: imports must not add to the one just left.
    doc_.NewDocument();
    bar_->ClearAcquisitionList();
    UpdateTitle();
    Redraw();
}

void CMainFrame::FileOpen() {
    // The file is chosen first; the save question follows once there is something to open.
    const QStringList paths = AskOpenFiles(dialogs::OpenProject());
    if (!paths.isEmpty()) OpenProject(paths.front());
}

bool CMainFrame::OpenProject(const QString& path, bool* unreadable) {
    if (unreadable) *unreadable = false;
    if (!MaybeSave()) return false;
    std::string error;
    const bool ran = RunWithProgress(
        this, QStringLiteral("Opening %1").arg(path),
        [&](const ProgressFn& progress) { error = doc_.OpenLocked(path.toStdString(), progress); });
    if (!ran) return false;
    if (!error.empty()) {
        if (error != kLockWaitCancelled) {
            ShowMessage(this, QString::fromStdString(error));
            if (unreadable) *unreadable = true;
        }
        return false;
    }
    doc_.SetModified(false);
    bar_->ClearAcquisitionList();
    RefreshToolbarLists();
    recent_->Add(path);
    UpdateTitle();
    Redraw();
    return true;
}

bool CMainFrame::FileSave() {
    if (doc_.PathName.empty()) return FileSaveAs();
    return SaveProject(QString::fromStdString(doc_.PathName));
}

bool CMainFrame::FileSaveAs() {
    const QString path = AskSaveFile(dialogs::SaveProject());
    if (path.isEmpty()) return false;
    return SaveProject(path);
}

bool CMainFrame::SaveProject(const QString& path) {
    // The check for another program's change runs under the project lock, so that a command
    // that read the project earlier has saved before it; the question is asked outside the lock.
    std::optional<FileIdentity> replaceable;
    CKelvorateDoc::SaveOutcome outcome;
    for (;;) {
        const bool ran = RunWithProgress(
            this, QStringLiteral("Saving %1").arg(path), [&](const ProgressFn& progress) {
                outcome = doc_.SaveLocked(path.toStdString(), progress, replaceable);
            });
        if (!ran) return false;
        if (!outcome.ChangedOnDisk) break;
        const QString question =
            QStringLiteral(
                "%1 has been changed by another program since it was opened or saved. "
                "Overwrite it?")
                .arg(DocumentName());
        if (!AskYesNo(this, question, false)) return false;
        replaceable = outcome.Found;
    }
    if (const std::string& error = outcome.Error; !error.empty()) {
        // The user who cancelled knows; any other failure is told.
        if (error != kSaveCancelled && error != kLockWaitCancelled)
            ShowMessage(this, QString::fromStdString(error));
        UpdateTitle();
        return false;
    }
    doc_.PathName = path.toStdString();
    doc_.SetModified(false);
    recent_->Add(path);
    UpdateTitle();
    return true;
}

void CMainFrame::FileClose() {
    if (!doc_.CanClose() || !MaybeSave()) return;
    doc_.Close();
    doc_.SetModified(false);
    // The names of the removed acquisitions would otherwise stay in the list.
    bar_->ClearAcquisitionList();
    UpdateTitle();
    Redraw();
}

}  // namespace kv
