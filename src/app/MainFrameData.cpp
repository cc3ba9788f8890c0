// Imports and exports of the main window: the file dialog, the document's command (under the
// progress runner where the document reports progress), and its messages.
#include <QApplication>

#include "app/AboutDlg.h"
#include "app/MainFrame.h"
#include "app/commands/CommandIds.h"
#include "app/dialogs/GridTransformsDlg.h"
#include "app/framework/MessageBoxes.h"
#include "app/framework/ProgressRunner.h"
#include "view/PlotDraw.h"

namespace kv {

namespace {

using Messages = std::vector<std::string>;

// Converts each path with toStdString, which gives UTF-8, keeping the dialog's order.
std::vector<std::string> StdPaths(const QStringList& paths) {
    std::vector<std::string> out;
    out.reserve(paths.size());
    for (const QString& p : paths) out.push_back(p.toStdString());
    return out;
}

// Rows dropped and logs already in the survey are told in one box, after the import's own
// messages.
void AddWarnings(Messages& messages, const Messages& warnings) {
    std::string joined;
    // Example: the warnings "row 4 dropped" and "log A already loaded" become one entry with a
    // newline between them; no warnings add no entry.
    for (const std::string& w : warnings) joined += (joined.empty() ? "" : "\n") + w;
    if (!joined.empty()) messages.push_back(std::move(joined));
}

}  // namespace

// Runs one document command under the progress dialog and shows what it reports.
template <class Work>
static void RunReported(CMainFrame& frame, const QString& label, Work work) {
    Messages messages;
    const bool ran = RunWithProgress(
        &frame, label, [&](const ProgressFn& progress) { messages = work(progress); });
    // messages is filled inside the progress callback and shown only when RunWithProgress reports
    // that the work ran; otherwise nothing is shown.
    if (ran) frame.ShowDocMessages(messages);
}

void CMainFrame::ImportCsv() {
    // The work lambda captures these locals by reference, and RunReported reads its messages after
    // RunWithProgress returns.
    CKelvorateDoc& doc = doc_;
    const QStringList files = AskOpenFiles(dialogs::ImportCsv());
    if (files.isEmpty()) return;
    const std::vector<std::string> paths = StdPaths(files);
    RunReported(*this, QStringLiteral("Importing flight logs"), [&](const ProgressFn& p) {
        Messages messages = doc.ImportCsvFiles(paths, p);
        // The warnings are read after the import, from what the import left in the document's
        // ImportWarnings.
        AddWarnings(messages, doc.ImportWarnings);
        return messages;
    });
}

void CMainFrame::ImportBase() {
    CKelvorateDoc& doc = doc_;
    const QStringList files = AskOpenFiles(dialogs::ImportBase());
    if (files.isEmpty()) return;
    const std::vector<std::string> paths = StdPaths(files);
    // Handed to the import as a callback, so the question is asked only if the import calls it.
    const std::function<bool()> askUseBackup = [this] {
        return AskYesNo(this,
                        QStringLiteral("Do you like use backup sensors data as base station data?"),
                        false);
    };
    RunReported(*this, QStringLiteral("Importing base-station files"), [&](const ProgressFn& p) {
        Messages messages = doc.ImportBaseFiles(paths, askUseBackup, p);
        AddWarnings(messages, doc.ImportWarnings);
        return messages;
    });
}

void CMainFrame::ImportHeadingCal() {
    const QStringList files = AskOpenFiles(dialogs::ImportHeadingCal());
    // A cancelled dialog keeps the heading-calibration readings of the last import.
    if (files.isEmpty()) return;
    // This import runs without the progress dialog; the wait cursor shows the work instead and is
    // restored before any message box opens.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Only the first chosen file is read.
    Messages messages = doc_.ImportHeadingCal(files.front().toStdString());
    AddWarnings(messages, doc_.ImportWarnings);
    QApplication::restoreOverrideCursor();
    ShowDocMessages(messages);
}

void CMainFrame::ExportTimeSeriesCsv() {
    CKelvorateDoc& doc = doc_;
    // Without acquisitions the command returns before any dialog opens.
    if (!doc_.HasAcquisitions()) return;
    const QString path = AskSaveFile(dialogs::ExportTimeSeriesCsv());
    if (path.isEmpty()) return;
    RunReported(*this, QStringLiteral("Exporting the time series"), [&](const ProgressFn& p) {
        return doc.ExportTimeSeriesCsv(path.toStdString(), p);
    });
}

void CMainFrame::ExportIntoFolder(const QString& title, FolderExport write) {
    const QString folder = AskFolder(title);
    if (folder.isEmpty()) return;
    // The folder dialog's title doubles as the progress label; write points to a document member
    // function, which is called on doc_ with the chosen folder.
    RunReported(*this, title,
                [&](const ProgressFn& p) { return (doc_.*write)(folder.toStdString(), p); });
}

void CMainFrame::ExportAcqCsv() {
    ExportIntoFolder(dialogs::kAcqCsvFolderTitle, &CKelvorateDoc::ExportAcquisitionCsvFiles);
}

void CMainFrame::ExportGpx() {
    ExportIntoFolder(dialogs::kGpxFolderTitle, &CKelvorateDoc::ExportGpx);
}

void CMainFrame::ExportXyz() {
    CKelvorateDoc& doc = doc_;
    if (!doc_.HasAcquisitions()) return;
    const QString path = AskSaveFile(dialogs::ExportXyz());
    if (path.isEmpty()) return;
    // The profile's resample spacing is read once, before the export starts, and passed to it as
    // spacingM.
    const double spacingM = doc_.Profile.ResampleSpace;
    RunReported(*this, QStringLiteral("Exporting the survey lines"), [&](const ProgressFn& p) {
        return doc.ExportXyz(path.toStdString(), spacingM, p);
    });
}

void CMainFrame::ExportGrid() {
    CKelvorateDoc& doc = doc_;
    // The plot type is read once, so the check and the export use the same value; only image plot
    // types can be exported as a grid.
    const int plotType = doc_.Survey.PlotType;
    if (!doc_.HasAcquisitions() || !IsImagePlotType(plotType)) return;
    const QString path = AskSaveFile(dialogs::ExportGrid());
    if (path.isEmpty()) return;
    RunReported(*this, QStringLiteral("Exporting the grid"), [&](const ProgressFn& p) {
        return doc.ExportGrid(plotType, path.toStdString(), p);
    });
}

void CMainFrame::ExportGeoPackage() {
    if (!doc_.HasAcquisitions()) return;
    const QString path = AskSaveFile(dialogs::ExportGeoPackage());
    if (path.isEmpty()) return;
    RunReported(*this, QStringLiteral("Exporting the GeoPackage"),
                [&](const ProgressFn& p) { return doc_.ExportGeoPackage(path.toStdString(), p); });
}

QStringList CMainFrame::AskOpenFiles(FileDialogSpec spec) {
    // StartFolder gets the file kind and the project path; a choice is remembered only when it is
    // not empty, by its first file.
    spec.Directory = StartFolder(spec.Kind, QString::fromStdString(doc_.PathName));
    const QStringList files = fileDialogs_.OpenFiles(this, spec);
    if (!files.isEmpty()) RememberFolder(spec.Kind, files.front());
    return files;
}

void CMainFrame::GridTransforms() {
    // Without a model the dialog is not opened at all.
    const std::optional<GridTransformsModel> model = OpenGridTransforms(doc_);
    if (!model) return;
    // The dialog gets a callback for its own save dialog, so it chooses export paths by the same
    // start-folder rules.
    CGridTransformsDlg dialog(
        doc_, *model, [this] { return AskSaveFile(dialogs::ExportTransform()); }, this);
    dialog.exec();
}

QString CMainFrame::AskSaveFile(FileDialogSpec spec) {
    spec.Directory = StartFolder(spec.Kind, QString::fromStdString(doc_.PathName));
    const QString path = fileDialogs_.SaveFile(this, spec);
    RememberFolder(spec.Kind, path);
    return path;
}

QString CMainFrame::AskFolder(const QString& title) {
    const QString start = StartFolder(folders::kExports, QString::fromStdString(doc_.PathName));
    const QString folder = fileDialogs_.ChooseFolder(this, title, start);
    RememberFolder(folders::kExports, folder);
    return folder;
}

void CMainFrame::ShowAbout() {
    // The dialog is modal and lives on the stack until exec returns.
    CAboutDlg about(this);
    about.exec();
}

}  // namespace kv
