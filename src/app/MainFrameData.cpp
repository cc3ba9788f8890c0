// Imports and exports of the main window: the file dialog, the document's command (under the
// progress runner where the document reports progress), and its messages.
#include <QApplication>
#include <type_traits>

#include "app/AboutDlg.h"
#include "app/MainFrame.h"
#include "app/commands/CommandIds.h"
#include "app/framework/MessageBoxes.h"
#include "app/framework/ProgressRunner.h"
#include "view/PlotDraw.h"

namespace kv {

namespace {

using Messages = std::vector<std::string>;

std::vector<std::string> StdPaths(const QStringList& paths) {
    std::vector<std::string> out;
    out.reserve(paths.size());
    for (const QString& p : paths) out.push_back(p.toStdString());
    return out;
}

// The document's commands take a progress callback as their last parameter where they report
// progress: the call passes one when the command takes it and runs the command plainly otherwise.
// `command` forwards to one document method (with a return type that fails quietly).
template <class Command, class... Args>
Messages CallWithProgress(const Command& command, const ProgressFn& progress, const Args&... args) {
    if constexpr (std::is_invocable_v<const Command&, const Args&..., const ProgressFn&>)
        return command(args..., progress);
    else
        return command(args...);
}

// The GeoPackage export exists only where the document was built with the GIS writers.
template <class Doc>
constexpr bool kHasGeoPackage = requires(Doc& d, const std::string& s, const ProgressFn& p) {
    d.ExportGeoPackage(s, p);
};
template <class Doc>
Messages ExportGeoPackageFile(Doc& doc, const std::string& path, const ProgressFn& progress) {
    if constexpr (kHasGeoPackage<Doc>)
        return doc.ExportGeoPackage(path, progress);
    else
        return {};
}
template <class Doc>
constexpr bool kHasGeoTiff = requires(Doc& d, const std::string& s, const ProgressFn& p) {
    d.ExportGeoTiff(0, s, p);
};

}  // namespace

// Runs one document command under the progress dialog and shows what it reports.
template <class Work>
static void RunReported(CMainFrame& frame, const QString& label, Work work) {
    Messages messages;
    const bool ran = RunWithProgress(
        &frame, label, [&](const ProgressFn& progress) { messages = work(progress); });
    if (ran) frame.ShowDocMessages(messages);
}

void CMainFrame::ImportCsv() {
    CKelvorateDoc& doc = doc_;
    const QStringList files = fileDialogs_.OpenFiles(this, dialogs::ImportCsv());
    if (files.isEmpty()) return;
    const std::vector<std::string> paths = StdPaths(files);
    RunReported(*this, QStringLiteral("Importing flight logs"), [&](const ProgressFn& p) {
        const auto import = [&doc](const auto&... a) -> decltype(doc.ImportCsvFiles(a...)) {
            return doc.ImportCsvFiles(a...);
        };
        return CallWithProgress(import, p, paths);
    });
}

void CMainFrame::ImportBase() {
    CKelvorateDoc& doc = doc_;
    const QStringList files = fileDialogs_.OpenFiles(this, dialogs::ImportBase());
    if (files.isEmpty()) return;
    const std::vector<std::string> paths = StdPaths(files);
    const std::function<bool()> askUseBackup = [this] {
        return AskYesNo(this,
                        QStringLiteral("Do you like use backup sensors data as base station data?"),
                        false);
    };
    RunReported(*this, QStringLiteral("Importing base-station files"), [&](const ProgressFn& p) {
        const auto import = [&doc](const auto&... a) -> decltype(doc.ImportBaseFiles(a...)) {
            return doc.ImportBaseFiles(a...);
        };
        return CallWithProgress(import, p, paths, askUseBackup);
    });
}

void CMainFrame::ImportHeadingCal() {
    const QStringList files = fileDialogs_.OpenFiles(this, dialogs::ImportHeadingCal());
    // A cancelled dialog keeps the heading-calibration readings of the last import.
    if (files.isEmpty()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const Messages messages = doc_.ImportHeadingCal(files.front().toStdString());
    QApplication::restoreOverrideCursor();
    ShowDocMessages(messages);
}

void CMainFrame::ExportTimeSeriesCsv() {
    CKelvorateDoc& doc = doc_;
    if (!doc_.HasAcquisitions()) return;
    const QString path = fileDialogs_.SaveFile(this, dialogs::ExportTimeSeriesCsv());
    if (path.isEmpty()) return;
    RunReported(*this, QStringLiteral("Exporting the time series"), [&](const ProgressFn& p) {
        const auto write = [&doc](const auto&... a) -> decltype(doc.ExportTimeSeriesCsv(a...)) {
            return doc.ExportTimeSeriesCsv(a...);
        };
        return CallWithProgress(write, p, path.toStdString());
    });
}

void CMainFrame::ExportIntoFolder(const QString& title, FolderExport write) {
    const QString folder = fileDialogs_.ChooseFolder(this, title);
    if (folder.isEmpty()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const Messages messages = (doc_.*write)(folder.toStdString());
    QApplication::restoreOverrideCursor();
    ShowDocMessages(messages);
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
    const QString path = fileDialogs_.SaveFile(this, dialogs::ExportXyz());
    if (path.isEmpty()) return;
    const double spacingM = doc_.Profile.ResampleSpace;
    RunReported(*this, QStringLiteral("Exporting the survey lines"), [&](const ProgressFn& p) {
        const auto write = [&doc](const auto&... a) -> decltype(doc.ExportXyz(a...)) {
            return doc.ExportXyz(a...);
        };
        return CallWithProgress(write, p, path.toStdString(), spacingM);
    });
}

void CMainFrame::ExportGrid() {
    CKelvorateDoc& doc = doc_;
    const int plotType = doc_.Survey.PlotType;
    if (!doc_.HasAcquisitions() || !IsImagePlotType(plotType)) return;
    const QString path =
        fileDialogs_.SaveFile(this, dialogs::ExportGrid(kHasGeoTiff<CKelvorateDoc>));
    if (path.isEmpty()) return;
    RunReported(*this, QStringLiteral("Exporting the grid"), [&](const ProgressFn& p) {
        const auto write = [&doc](const auto&... a) -> decltype(doc.ExportGrid(a...)) {
            return doc.ExportGrid(a...);
        };
        return CallWithProgress(write, p, plotType, path.toStdString());
    });
}

bool CMainFrame::GeoPackageAvailable() const {
    return kHasGeoPackage<CKelvorateDoc>;
}

void CMainFrame::ExportGeoPackage() {
    if (!GeoPackageAvailable() || !doc_.HasAcquisitions()) return;
    const QString path = fileDialogs_.SaveFile(this, dialogs::ExportGeoPackage());
    if (path.isEmpty()) return;
    RunReported(*this, QStringLiteral("Exporting the GeoPackage"), [&](const ProgressFn& p) {
        return ExportGeoPackageFile(doc_, path.toStdString(), p);
    });
}

void CMainFrame::ShowAbout() {
    CAboutDlg about(this);
    about.exec();
}

}  // namespace kv
