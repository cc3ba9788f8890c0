/*
 * Turns mouse drags on the view into document edits. Press picks a map rectangle, a map band line
 * or a time-series rectangle from the plot type and the document's modes. Move updates the tracked
 * geometry and repaints only the area it covers, and Release ends the drag with the button that
 * began it and calls the matching Finish method. While Tracking is set, TrackStart, TrackPoint and
 * TrackRect hold the drag in view pixels, and PaintOverlay draws them over the cached picture.
 * During manual leveling, a click in the level panel edits at once without a drag.
 */
#include "app/view/MouseEditing.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>

#include "app/view/KelvorateView.h"
#include "common/Text.h"
#include "common/TimeStamp.h"
#include "document/KelvorateDoc.h"
#include "view/LocationMap.h"
#include "view/MapGeometry.h"
#include "view/MapSelection.h"

namespace kv {

namespace {

constexpr int kOverlayMargin = 4;  // pixels around a rubber band repainted when it moves

// grabMouse and releaseMouse both go through this test, so a grab is released only where one was
// taken.
bool PointerGrabbable() {
    return QGuiApplication::platformName() != QLatin1String("offscreen");
}

// Band pen colour: red while the band disables, green while it enables or makes a line.
QColor BandColor(const CKelvorateDoc& doc) {
    return RectangleEditEnables(doc) ? kGreenBandColor : kRedBandColor;
}

QPen BandPen(const QColor& color) {
    // A cosmetic pen stays kBandPenWidth device pixels wide whatever the painter's transform.
    QPen pen(color, kBandPenWidth, Qt::DotLine);
    pen.setCosmetic(true);
    return pen;
}

// Value of a chart position: t = XMin + (px - left)(XMax - XMin)/width, v likewise downwards.
void ChartValue(const ChartPanel& panel, QPoint p, double& x, double& y) {
    const QRect& a = panel.PlotArea;
    // Example: a plot area starting at x 100, 400 wide, with XMin 0 and XMax 800 maps px 300 to 0
    // + 200 * 800 / 400 = 400. A width below 1 counts as 1, so there is no division by zero.
    x = panel.XMin + (p.x() - a.left()) * (panel.XMax - panel.XMin) / std::max(a.width(), 1);
    // Screen y grows downwards, so the top edge maps to YMax and the bottom edge to YMin.
    y = panel.YMax - (p.y() - a.top()) * (panel.YMax - panel.YMin) / std::max(a.height(), 1);
}

}  // namespace

void MouseEditing::StartRectangle(QPoint p, Drag kind) {
    drag_ = kind;
    // The old rectangle is cleared so no outline is drawn before the first move.
    TrackRect = QRect();
    TrackStart = TrackPoint = p;
    Tracking = true;
    // Qt cannot clip the cursor: a grab keeps the drag's events coming to the view instead.
    // Platforms without a pointer (offscreen) have nothing to grab.
    if (PointerGrabbable()) view_.grabMouse();
}

void MouseEditing::Press(QMouseEvent* event) {
    CKelvorateDoc& doc = view_.Document();
    const QPoint p = event->position().toPoint();
    const bool right = event->button() == Qt::RightButton;
    // Only left and right buttons start a drag, and a press during a drag is ignored, so a second
    // button cannot take it over.
    if ((event->button() != Qt::LeftButton && !right) || Tracking) return;
    // Release accepts only this button.
    button_ = event->button();
    if (!doc.HasAcquisitions()) return;
    // Plot type 1 is handled by PressOnSeries.
    if (doc.Survey.PlotType == 1) {
        PressOnSeries(p, right);
        return;
    }
    // Map drags need plot type 0 and a laid-out view.
    if (doc.Survey.PlotType != 0 || !view_.Views().LaidOut || Tracking) return;
    // BeginMapDrag chooses the drag from the document and the button. Any result other than
    // Rectangle or Band starts no drag.
    const MapDrag drag = BeginMapDrag(doc, right);
    if (drag == MapDrag::Rectangle) {
        StartRectangle(p, Drag::MapRectangle);
    } else if (drag == MapDrag::Band) {
        // The band begins at the map position in metres, while TrackStart keeps the pixel for
        // drawing the line.
        const MapPosition at = PixelToMap(doc.MapView, p.x(), p.y());
        StartBand(doc, at.East, at.North);
        drag_ = Drag::Band;
        TrackStart = TrackPoint = p;
        Tracking = true;
        view_.update();  // the old band disappears while the new one is drawn
    }
}

void MouseEditing::PressOnSeries(QPoint p, bool right) {
    CKelvorateDoc& doc = view_.Document();
    if (!view_.Views().LaidOut || Tracking) return;
    SeriesPanel kind;
    const ChartPanel* panel = SeriesPanelAt(p, kind);
    // With data point editing on, a press in a shown panel starts a rectangle: left sets EditMode
    // 1, right sets 2.
    if (doc.DataPointEdit && panel) {
        doc.EditMode = right ? 2 : 1;
        seriesPanel_ = kind;
        StartRectangle(p, Drag::SeriesRectangle);
        return;
    }
    // Otherwise only a left click with manual line leveling on goes further. EditMode is set even
    // when the click misses the level panel.
    if (right || !doc.ManualLineLeveling) return;
    doc.EditMode = kEditManualLeveling;
    const TimeSeriesPlot& ts = view_.Views().TimeSeries;
    if (!ts.LevelShown || !ts.LevelPanel.PlotArea.contains(p)) return;
    double t = 0, v = 0;
    ChartValue(ts.LevelPanel, p, t, v);
    // The curve moves on unchanged axes, so the shift the click made can be seen.
    const double yMin = ts.LevelPanel.YMin, yMax = ts.LevelPanel.YMax;
    if (!ManualLevelingClick(doc, t, v)) return;
    // Redrawing lays the panels out anew. The saved limits are then put back and the picture
    // invalidated, so it is rendered on the old axes.
    view_.RedrawFromDocument();
    ChartPanel& level = view_.Views().TimeSeries.LevelPanel;
    level.YMin = yMin;
    level.YMax = yMax;
    view_.InvalidatePicture();
}

void MouseEditing::Move(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    // The status text changes on every move, dragging or not, because the view tracks the mouse.
    emit view_.StatusMessage(PositionText(p));
    if (!Tracking) return;
    // The areas before and after the change are repainted together, which erases the old band or
    // rectangle and draws the new one.
    const QRect before = OverlayBounds();
    if (drag_ == Drag::Band)
        TrackPoint = p;
    else
        TrackRect = QRect(TrackStart, p).normalized();
    view_.update(before | OverlayBounds());
}

void MouseEditing::Release(QMouseEvent* event) {
    // The drag ends with the button that began it; it finishes as the kind of drag it began as.
    if (!Tracking || event->button() != button_) return;
    const QPoint p = event->position().toPoint();
    // A band keeps TrackRect empty and uses its two points. A rectangle takes its final shape from
    // the release point.
    if (drag_ != Drag::Band) TrackRect = QRect(TrackStart, p).normalized();
    TrackPoint = p;
    // Tracking is cleared before the Finish methods run, so the paints they cause draw no drag
    // overlay.
    Tracking = false;
    if (PointerGrabbable()) view_.releaseMouse();
    if (drag_ == Drag::MapRectangle)
        FinishMapRectangle();
    else if (drag_ == Drag::SeriesRectangle)
        FinishSeriesRectangle();
    else
        FinishBand(p);
    TrackRect = QRect();
}

void MouseEditing::Cancel() {
    // Cancel edits nothing. Updating the whole view erases the overlay.
    if (!Tracking) return;
    Tracking = false;
    TrackRect = QRect();
    if (PointerGrabbable()) view_.releaseMouse();
    view_.update();
}

void MouseEditing::FinishMapRectangle() {
    CKelvorateDoc& doc = view_.Document();
    const QRect band = TrackRect;
    // The rectangle plus its margin is repainted first, so the rubber band disappears even when
    // nothing changes.
    view_.update(band.adjusted(-kOverlayMargin, -kOverlayMargin, kOverlayMargin, kOverlayMargin));
    const CMagAcq* acq = doc.Survey.Current();
    // An empty rectangle, or no current acquisition, edits nothing.
    if (!acq || band.isEmpty()) return;
    const std::vector<int> changed =
        MapRectangleEdit(doc, ReadingsInPixelRect(doc.MapView, *acq, band));
    view_.RepaintSquares(changed);
}

void MouseEditing::FinishBand(QPoint p) {
    CKelvorateDoc& doc = view_.Document();
    const MapPosition at = PixelToMap(doc.MapView, p.x(), p.y());
    const BandEditResult result = kv::FinishBand(doc, at.East, at.North);
    // A new line needs a full render for its segment and label. A change in highlights needs only
    // the selected squares.
    if (result.NewLine >= 0)
        view_.InvalidatePicture();  // the new line's segment and label
    else if (result.Highlights)
        view_.RepaintSquares(doc.MapView.SelectedRecords);
    // The final update erases the band line drawn during the drag.
    view_.update();
}

void MouseEditing::FinishSeriesRectangle() {
    CKelvorateDoc& doc = view_.Document();
    view_.update();
    const TimeSeriesPlot& ts = view_.Views().TimeSeries;
    const ChartPanel* panel = nullptr;
    // seriesPanel_ was stored at the press, so the rectangle is matched against the panel it began
    // in, wherever the release lies.
    switch (seriesPanel_) {
        case SeriesPanel::Mag:
            panel = &ts.MagPanel;
            break;
        case SeriesPanel::FltMag:
            panel = &ts.FltMagPanel;
            break;
        case SeriesPanel::Base:
            panel = &ts.BasePanel;
            break;
        case SeriesPanel::Altitude:
            panel = &ts.AltitudePanel;
            break;
        case SeriesPanel::Track:
            panel = &ts.TrackPanel;
            break;
        case SeriesPanel::Level:
            panel = &ts.LevelPanel;
            break;
        case SeriesPanel::FourthDifference:
            panel = &ts.FourthDiffPanel;
            break;
    }
    if (TrackRect.isEmpty()) return;
    const std::vector<int> collected = panel->PointsInRect(TrackRect);
    // RectangleEditEnables decides whether the collected points are enabled or disabled. A true
    // result from the edit causes a full redraw.
    if (TimeSeriesRectangleEdit(doc, seriesPanel_, collected, RectangleEditEnables(doc)))
        view_.RedrawFromDocument();
}

const ChartPanel* MouseEditing::SeriesPanelAt(QPoint p, SeriesPanel& kind) const {
    // const_cast only reaches the view's non-const accessors; nothing is changed here.
    const CKelvorateDoc& doc = const_cast<CKelvorateView&>(view_).Document();
    const TimeSeriesPlot& ts = const_cast<CKelvorateView&>(view_).Views().TimeSeries;
    const CMagAcq* acq = doc.Survey.Current();
    // The base panel counts only when it is shown and the current acquisition has BaseMode 1.
    const bool base = ts.BaseShown && acq && acq->BaseMode == 1;
    const struct {
        const ChartPanel* Panel;
        SeriesPanel Kind;
        bool Shown;
    } order[] = {{&ts.MagPanel, SeriesPanel::Mag, true},
                 {&ts.FltMagPanel, SeriesPanel::FltMag, true},
                 {&ts.BasePanel, SeriesPanel::Base, base},
                 {&ts.AltitudePanel, SeriesPanel::Altitude, true},
                 {&ts.TrackPanel, SeriesPanel::Track, true},
                 {&ts.LevelPanel, SeriesPanel::Level, ts.LevelShown},
                 {&ts.FourthDiffPanel, SeriesPanel::FourthDifference, ts.FourthDiffShown}};
    // Panels are tried in this order, and the first shown one that contains the point wins.
    for (const auto& o : order)
        if (o.Shown && o.Panel->PlotArea.contains(p)) {
            kind = o.Kind;
            return o.Panel;
        }
    return nullptr;
}

QRect MouseEditing::OverlayBounds() const {
    // A band uses the bounding box of its line and a rectangle uses TrackRect. Both are widened by
    // kOverlayMargin to cover the pen.
    const QRect r = drag_ == Drag::Band ? QRect(TrackStart, TrackPoint).normalized() : TrackRect;
    return r.adjusted(-kOverlayMargin, -kOverlayMargin, kOverlayMargin, kOverlayMargin);
}

void MouseEditing::PaintOverlay(QPainter& painter) const {
    CKelvorateDoc& doc = const_cast<CKelvorateView&>(view_).Document();
    painter.save();
    const bool bandDrag = Tracking && drag_ == Drag::Band;
    // The stored band selection outline is drawn only in advanced edit on a laid-out map. A band
    // drag hides it while the new line is drawn.
    if (!bandDrag && doc.AdvancedEdit && doc.Survey.PlotType == 0 && doc.MapView.HasBand() &&
        const_cast<CKelvorateView&>(view_).Views().LaidOut)
        DrawSelectionOutline(painter, doc.MapView, doc.MapView.SelectionEast, doc.MapView.Selection,
                             doc.EditMode == kEditAddLine);
    painter.setPen(BandPen(BandColor(doc)));
    painter.setBrush(Qt::NoBrush);
    if (bandDrag)
        painter.drawLine(TrackStart, TrackPoint);
    else if (Tracking && !TrackRect.isEmpty())
        painter.drawRect(TrackRect.adjusted(0, 0, -1, -1));
    painter.restore();
}

QString MouseEditing::PositionText(QPoint p) const {
    CKelvorateView& view = const_cast<CKelvorateView&>(view_);
    const CKelvorateDoc& doc = view.Document();
    const PlotViews& views = view.Views();
    if (!views.LaidOut || !doc.HasAcquisitions()) return {};
    const int type = doc.Survey.PlotType;
    // Plot types 0 and 2 report latitude, longitude and metres.
    if (type == 0 || type == 2) {
        const MapViewState& v = doc.MapView;
        const MapPosition at = PixelToMap(v, p.x(), p.y());
        const MapWindow w = VisibleWindow(v);
        // Latitude and longitude are read on the same linear scales as the tick labels.
        const double fx =
            w.EastHigh != w.EastLow ? (at.East - w.EastLow) / (w.EastHigh - w.EastLow) : 0;
        const double fy =
            w.NorthHigh != w.NorthLow ? (at.North - w.NorthLow) / (w.NorthHigh - w.NorthLow) : 0;
        // Example: East halfway across the window gives fx 0.5, so the longitude lies midway
        // between LonLow and LonHigh. A window with no extent gives fx 0, the low edge.
        const double lat = w.LatLow + fy * (w.LatHigh - w.LatLow);
        const double lon = w.LonLow + fx * (w.LonHigh - w.LonLow);
        return QString::fromStdString("Lat " + FormatFixed(lat, 6) + "  Lon " +
                                      FormatFixed(lon, 6) + "  East " + FormatFixed(at.East, 1) +
                                      " m  North " + FormatFixed(at.North, 1) + " m");
    }
    double x = 0, y = 0;
    if (type == 1) {
        SeriesPanel kind;
        const ChartPanel* panel = SeriesPanelAt(p, kind);
        // Outside the editable panels, any other shown panel containing the point is used, and the
        // last match wins.
        if (!panel) {
            for (const ChartPanel* shown : views.TimeSeries.Shown())
                if (shown->PlotArea.contains(p)) panel = shown;
        }
        if (!panel) return {};
        ChartValue(*panel, p, x, y);
        // x is in seconds: 3723.25 gives 3723 whole seconds and 250 ms, with the milliseconds
        // truncated.
        const auto seconds = static_cast<std::int64_t>(std::floor(x));
        const int ms = static_cast<int>((x - std::floor(x)) * 1000);
        return QString::fromStdString("Time " + FormatTimeOfDay(seconds, ms) + "  " +
                                      panel->YLabel + " " + FormatFixed(y, 2));
    }
    // Any other plot type reads the profile panels, with x as the distance in metres.
    for (const ChartPanel& panel : views.Profile.Panels)
        if (panel.PlotArea.contains(p)) {
            ChartValue(panel, p, x, y);
            return QString::fromStdString("Distance " + FormatFixed(x, 1) + " m  " + panel.YLabel +
                                          " " + FormatFixed(y, 2));
        }
    // A point outside every panel gives an empty text.
    return {};
}

}  // namespace kv
