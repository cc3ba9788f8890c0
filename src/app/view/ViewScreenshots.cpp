/*
 * Drives the view through two mouse-editing scenes and saves a window grab at each step. Synthetic
 * press, move and release events are sent straight to the view with sendEvent, so the view's mouse
 * handlers run at once. Save processes pending events before grabbing, so the repaints reach the
 * picture. Click positions come from records of the current acquisition, mapped to pixels through
 * the document's map view. The plot type and both edit flags are saved first and put back at the
 * end, and the band's edit is undone in between.
 */
#include "app/view/ViewScreenshots.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QWidget>

#include "app/view/KelvorateView.h"
#include "document/KelvorateDoc.h"
#include "view/MapGeometry.h"

namespace kv {

namespace {

void SendMouse(QWidget& w, QEvent::Type type, QPointF at, Qt::MouseButton button,
               Qt::MouseButtons held) {
    // The global position is derived from the widget, so handlers that read either coordinate
    // agree.
    QMouseEvent event(type, at, w.mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(&w, &event);
}

void Save(QWidget* window, const QString& outDir, const QString& name) {
    QApplication::processEvents();
    window->grab().save(QDir(outDir).filePath("view-" + name + ".png"));
}

// Pixel of a reading of the current acquisition at a fraction of its record list.
QPointF ReadingAt(const CKelvorateDoc& doc, double fraction) {
    const CMagAcq& acq = *doc.Survey.Current();
    // The fraction scales size minus one, so with 101 records 0.05 gives index 5 and 1.0 would
    // give the last record.
    const auto i = static_cast<std::size_t>(fraction * (acq.Records.size() - 1));
    return ReadingPixel(doc.MapView, acq.Records[i].LocalX, acq.Records[i].LocalY);
}

}  // namespace

void TakeViewScreenshots(CKelvorateDoc& doc, CKelvorateView& view, QWidget* mainWindow,
                         const QString& outDir) {
    // With no current acquisition, or one with fewer than two records, nothing is driven and no
    // picture is written.
    if (!doc.Survey.Current() || doc.Survey.Current()->Records.size() < 2) return;
    QWidget* window = mainWindow ? mainWindow : &view;
    const int plotType = doc.Survey.PlotType;
    const bool dataPointEdit = doc.DataPointEdit, advancedEdit = doc.AdvancedEdit;
    doc.Survey.PlotType = 0;
    view.RedrawFromDocument();
    QApplication::processEvents();

    // The advanced band along the first stretch of the flight, as a disabling band.
    doc.DataPointEdit = false;
    doc.AdvancedEdit = true;
    doc.EditMode = kEditDisable;
    const QPointF a = ReadingAt(doc, 0.05), b = ReadingAt(doc, 0.2);
    SendMouse(view, QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
    // The move keeps the left button held, so the view sees a drag in progress and the rubber line
    // is grabbed before the release.
    SendMouse(view, QEvent::MouseMove, (a + b) / 2, Qt::NoButton, Qt::LeftButton);
    Save(window, outDir, "rubber-line");
    SendMouse(view, QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton);
    Save(window, outDir, "advanced-band");
    // The band's edit is undone and its selection cleared, so the second scene starts from the
    // same records.
    doc.UndoRecordEdit();
    doc.ClearSelection();
    view.RedrawFromDocument();

    // A rubber band in the middle of a Data Point Edit drag, cancelled before it edits.
    doc.AdvancedEdit = false;
    doc.DataPointEdit = true;
    const QPointF c = ReadingAt(doc, 0.4);
    SendMouse(view, QEvent::MouseButtonPress, c - QPointF(40, 30), Qt::LeftButton, Qt::LeftButton);
    SendMouse(view, QEvent::MouseMove, c + QPointF(60, 40), Qt::NoButton, Qt::LeftButton);
    Save(window, outDir, "rubber-band");
    // The drag ends without a release, so the rectangle never reaches the records.
    view.CancelDrag();

    doc.DataPointEdit = dataPointEdit;
    doc.AdvancedEdit = advancedEdit;
    doc.Survey.PlotType = plotType;
    view.RedrawFromDocument();
}

}  // namespace kv
