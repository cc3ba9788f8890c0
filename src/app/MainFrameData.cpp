// Imports and exports of the main window: the file dialog, the document's command (under the
// progress runner where the document reports progress), and its messages.
#include <QApplication>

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
// progress; these calls pass one when it is taken and run the command plainly otherwise.
template <class Doc, class... Args>
Messages ImportCsvFiles(Doc& doc, const ProgressFn& progress, const Args&... args) {
    if constexpr (requires { doc.ImportCsvFiles(args..., progress); })
        return doc.ImportCsvFiles(args..., progress);
    else
        return doc.ImportCsvFiles(args...);
}
template <class Doc, class... Args>
Messages ImportBaseFiles(Doc& doc, const ProgressFn& progress, const Args&... args) {
    if constexpr (requires { doc.ImportBaseFiles(args..., progress); })
        return doc.ImportBaseFiles(args..., progress);
    else
        return doc.ImportBaseFiles(args...);
}
template <class Doc, class... Args>
Messages ExportTimeSeries(Doc& doc, const ProgressFn& progress, const Args&... args) {
    if constexpr (requires { doc.ExportTimeSeriesCsv(args..., progress); })
        return doc.ExportTimeSeriesCsv(args..., progress);
    else
        return doc.ExportTimeSeriesCsv(args...);
}
template <class Doc, class... Args>
Messages ExportXyzFile(Doc& doc, const ProgressFn& progress, const Args&... args) {
    if constexpr (requires { doc.ExportXyz(args..., progress); })
        return doc.ExportXyz(args..., progress);
    else
        return doc.ExportXyz(args...);
}
template <class Doc, class... Args>
Messages ExportGridFile(Doc& doc, const ProgressFn& progress, const Args&... args) {
    if constexpr (requires { doc.ExportGrid(args..., progress); })
        return doc.ExportGrid(args..., progress);
    else
        return doc.ExportGrid(args...);
}
// The GeoPackage export exists only where the document was built with the GIS writers.
template <class Doc>
constexpr bool kHasGeoPackage = requires(Doc& d, const std::string& s, const ProgressFn& p) {
    d.ExportGeoPackage(s, p);
};
template <class Doc>
Messages ExportGeoPackageFile(Doc& doc, const std::string& path, const ProgressFn& progress) {
    if constexpr (kHasGeoPackage<Doc>) return doc.ExportGeoPackage(path, progress);
    else return {};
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
    const bool ran = RunWithProgress(&frame, label, [&](const ProgressFn& progress) {
        messages = work(progress);
    });
    if (ran) frame.ShowDocMessages(messages);
}

void CMainFrame::ImportCsv() {
    const QStringList files = fileDialogs_.OpenFiles(this, dialogs::ImportCsv());
    if (files.isEmpty()) return;
    const std::vector<std::string> paths = StdPaths(files);
    RunReported(*this, QStringLiteral("Importing flight logs"), [&](const ProgressFn& p) {
        return ImportCsvFiles(doc_, p, paths);
    });
}

void CMainFrame::ImportBase() {
    const QStringList files = fileDialogs_.OpenFiles(this, dialogs::ImportBase());
    if (files.isEmpty()) return;
    const std::vector<std::string> paths = StdPaths(files);
    const std::function<bool()> askUseBackup = [this] {
        return AskYesNo(this,
                        QStringLiteral("Do you like use backup sensors data as base station data?"),
                        false);
    };
    RunReported(*this, QStringLiteral("Importing base-station files"), [&](const ProgressFn& p) {
        return ImportBaseFiles(doc_, p, paths, askUseBackup);
    });
}

void CMainFrame::ImportHeadingCal() {
    const QStringList files = fileDialogs_.OpenFiles(this, dialogs::ImportHeadingCal());
    // An empty path tells the document that the dialog was cancelled.
    const std::string path = files.isEmpty() ? std::string() : files.front().toStdString();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const Messages messages = doc_.ImportHeadingCal(path);
    QApplication::restoreOverrideCursor();
    ShowDocMessages(messages);
}

void CMainFrame::ExportTimeSeriesCsv() {
    if (!doc_.HasAcquisitions()) return;
    const QString path = fileDialogs_.SaveFile(this, dialogs::ExportTimeSeriesCsv());
    if (path.isEmpty()) return;
    RunReported(*this, QStringLiteral("Exporting the time series"), [&](const ProgressFn& p) {
        return ExportTimeSeries(doc_, p, path.toStdString());
    });
}

void CMainFrame::ExportAcqCsv() {
    const QString folder = fileDialogs_.ChooseFolder(this, dialogs::kAcqCsvFolderTitle);
    if (folder.isEmpty()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const Messages messages = doc_.ExportAcquisitionCsvFiles(folder.toStdString());
    QApplication::restoreOverrideCursor();
    ShowDocMessages(messages);
}

void CMainFrame::ExportGpx() {
    const QString folder = fileDialogs_.ChooseFolder(this, dialogs::kGpxFolderTitle);
    if (folder.isEmpty()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const Messages messages = doc_.ExportGpx(folder.toStdString());
    QApplication::restoreOverrideCursor();
    ShowDocMessages(messages);
}

void CMainFrame::ExportXyz() {
    if (!doc_.HasAcquisitions()) return;
    const QString path = fileDialogs_.SaveFile(this, dialogs::ExportXyz());
    if (path.isEmpty()) return;
    const double spacingM = doc_.Profile.ResampleSpace;
    RunReported(*this, QStringLiteral("Exporting the survey lines"), [&](const ProgressFn& p) {
        return ExportXyzFile(doc_, p, path.toStdString(), spacingM);
    });
}

void CMainFrame::ExportGrid() {
    const int plotType = doc_.Survey.PlotType;
    if (!doc_.HasAcquisitions() || !IsImagePlotType(plotType)) return;
    const QString path =
        fileDialogs_.SaveFile(this, dialogs::ExportGrid(kHasGeoTiff<CKelvorateDoc>));
    if (path.isEmpty()) return;
    RunReported(*this, QStringLiteral("Exporting the grid"), [&](const ProgressFn& p) {
        return ExportGridFile(doc_, p, plotType, path.toStdString());
    });
}

bool CMainFrame::GeoPackageAvailable() const { return kHasGeoPackage<CKelvorateDoc>; }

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
