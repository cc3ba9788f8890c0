/*
 * Exports the view's plot as a picture file or as a KML overlay. Both exports get their path from
 * AskPath, which uses the view's SavePath hook and remembers the chosen folder under the exports
 * key; an empty path counts as cancelled. ExportPicture redraws from the document, switches the
 * band from overlay to plain drawing while SavePlotImage writes the file, then switches it back
 * and redraws. ExportKml grids inside a progress runner and then invalidates the cached picture.
 * Report turns a non-empty error string into a message box and a false result.
 */
#include "app/view/ViewExports.h"

#include <QObject>

#include "app/framework/FileDialogs.h"
#include "app/framework/MessageBoxes.h"
#include "app/framework/ProgressRunner.h"
#include "app/view/KelvorateView.h"
#include "document/KelvorateDoc.h"

namespace kv {

namespace {

// Texts for one save dialog: the title, a filter list in the ";;"-separated form the dialog takes,
// and the default suffix without its dot.
struct PictureDialog {
    const char* Title;
    const char* Filter;
    const char* Suffix;
};

PictureDialog DialogOf(PictureFormat format) {
    switch (format) {
        case PictureFormat::Bmp:
            return {"Export Plot to Bmp File", "BMP File (*.bmp);;All Files (*.*)", "bmp"};
        case PictureFormat::Jpeg:
            return {"Export Plot to JPG File", "JPG File (*.jpg);;All Files (*.*)", "jpg"};
        case PictureFormat::Png:
        // Any format not named above gets the PNG texts.
        default:
            return {"Export Plot to PNG file", "PNG File (*.png);;All Files (*.*)", "png"};
    }
}

QString AskPath(CKelvorateView& view, const PictureDialog& d) {
    // Without a SavePath hook there is no way to ask, so an empty path is returned and the caller
    // treats it as a cancel.
    if (!view.Dialogs().SavePath) return {};
    const QString project = QString::fromStdString(view.Document().PathName);
    const QString path = view.Dialogs().SavePath(
        &view, QString::fromLatin1(d.Title), QString::fromLatin1(d.Filter),
        QString::fromLatin1(d.Suffix), StartFolder(folders::kExports, project));
    RememberFolder(folders::kExports, path);
    return path;
}

// An empty error means success. Otherwise the error is shown over the view and false is returned,
// which is how both exports report a failure.
bool Report(CKelvorateView& view, const std::string& error) {
    if (error.empty()) return true;
    ShowMessage(&view, QString::fromStdString(error));
    return false;
}

}  // namespace

bool ExportPicture(CKelvorateView& view, PictureFormat format) {
    const QString path = AskPath(view, DialogOf(format));
    if (path.isEmpty()) return false;
    // A stale image is gridded first, with progress; the picture then only draws.
    view.RedrawFromDocument();
    PlotViews& views = view.Views();
    // The picture is the plain drawing, band outline included, not the screen's overlay.
    views.BandAsOverlay = false;
    const std::string error =
        SavePlotImage(view.Document(), views, view.size(), path.toStdString(), format, 1.0, 1.0);
    // This is restored before the second redraw, so the on-screen picture again draws the band as
    // an overlay.
    views.BandAsOverlay = true;
    view.RedrawFromDocument();
    return Report(view, error);
}

bool ExportKml(CKelvorateView& view) {
    const QString path = AskPath(
        view, {"Export Plot to Google Earth KML file", "KML File (*.kml);;All Files (*.*)", "kml"});
    if (path.isEmpty()) return false;
    std::string error;
    const bool ran = RunWithProgress(
        &view, QObject::tr("Gridding the image..."), [&](const ProgressFn& progress) {
            error = ExportKmlPicture(view.Document(), view.Views(), view.size(), path.toStdString(),
                                     progress);
        });
    // The cached picture is invalidated whether or not the export ran, so the next paint rebuilds
    // it.
    view.InvalidatePicture();
    // When the run did not complete, the && stops here, so false is returned and the stored error
    // is never shown.
    return ran && Report(view, error);
}

}  // namespace kv
