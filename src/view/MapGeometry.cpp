/*
 * Turns a survey's position print into map extents and maps between east/north metres, truncated
 * logical frame units and client pixels. Layout stores the widened extents and client rectangle in
 * MapViewState. VisibleWindow applies pan and zoom to those extents, and ReadingPixelMapper and
 * PixelToMap read the same state, so drawing and mouse editing agree with the last layout.
 */
#include "view/MapGeometry.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "model/MagSurvey.h"

namespace kv {

namespace {

// E.g. 100..200 widens to 97..203; a zero span stays zero.
void Widen(double lo, double hi, double& outLo, double& outHi) {
    const double span = hi - lo;
    outLo = lo - kMapMargin * span;
    outHi = hi + kMapMargin * span;
}

// One axis of the visible window: shift by pan spans, grow by (zoom - 1) / 2 span per side.
void WindowAxis(double lo, double hi, double pan, double zoom, double& outLo, double& outHi) {
    const double span = hi - lo;
    // Zoom 1 keeps the span; zoom 2 adds half a span per side, so 0..100 becomes -50..150, and pan
    // 0.1 then shifts it by 10.
    const double h = (zoom - 1.0) * 0.5;
    outLo = lo + pan * span - h * span;
    outHi = hi + pan * span + h * span;
}

}  // namespace

bool ComputeMapExtent(const CMagSurvey& survey, const PositionPrint& print, bool surveyExtent,
                      MapExtent& extent) {
    // The print must hold one span per acquisition, in the same order.
    if (survey.Acquisitions.empty() || survey.Current() == nullptr ||
        print.Spans.size() != survey.Acquisitions.size())
        return false;
    PositionSpan all;
    std::size_t k = 0;
    for (const CMagAcq& acq : survey.Acquisitions) {
        // k is compared with CurrentAcq as an acquisition index.
        const bool measured = surveyExtent || static_cast<int>(k) == survey.CurrentAcq;
        // Any measured acquisition without records fails the whole extent.
        if (measured && acq.Records.empty()) return false;
        if (measured) all.Include(print.Spans[k]);
        ++k;
    }
    extent.NorthMin = all.NorthMin, extent.NorthMax = all.NorthMax;
    extent.EastMin = all.EastMin, extent.EastMax = all.EastMax;
    extent.LatMin = all.LatMin, extent.LatMax = all.LatMax;
    extent.LonMin = all.LonMin, extent.LonMax = all.LonMax;
    return true;
}

MapExtent WidenExtent(const MapExtent& raw) {
    MapExtent w;
    Widen(raw.NorthMin, raw.NorthMax, w.NorthMin, w.NorthMax);
    Widen(raw.EastMin, raw.EastMax, w.EastMin, w.EastMax);
    Widen(raw.LatMin, raw.LatMax, w.LatMin, w.LatMax);
    Widen(raw.LonMin, raw.LonMax, w.LonMin, w.LonMax);
    return w;
}

void StoreExtent(MapViewState& view, const MapExtent& w) {
    // Only the GeoExtent part of the state is overwritten; pan, zoom and PlotRect are untouched.
    static_cast<GeoExtent&>(view) = w;
}

MapWindow VisibleWindow(const MapViewState& v) {
    MapWindow w;
    WindowAxis(v.NorthMin, v.NorthMax, v.PanVertical, v.Zoom, w.NorthLow, w.NorthHigh);
    WindowAxis(v.EastMin, v.EastMax, v.PanHorizontal, v.Zoom, w.EastLow, w.EastHigh);
    WindowAxis(v.LatMin, v.LatMax, v.PanVertical, v.Zoom, w.LatLow, w.LatHigh);
    WindowAxis(v.LonMin, v.LonMax, v.PanHorizontal, v.Zoom, w.LonLow, w.LonHigh);
    return w;
}

QTransform MapTransform(const QRect& client, double plotScale) {
    const double w = client.width();
    const double h = client.height();
    // The origin is truncated to whole pixels, e.g. W = 801 gives 100.
    const double ox = client.left() + static_cast<int>(kMapOriginX * w);
    const double oy = client.top() + static_cast<int>(kMapOriginY * h);
    // The negative y scale makes logical y point up.
    return QTransform(w / (kMapWindowWidth * plotScale), 0, 0, -h / (kMapWindowHeight * plotScale),
                      ox, oy);
}

QRect PlotRectOf(const MapViewState& v) {
    // PlotRect holds exclusive right and bottom edges; QRect's corner constructor takes inclusive
    // ones.
    return QRect(QPoint(v.PlotRect[0], v.PlotRect[1]),
                 QPoint(v.PlotRect[2] - 1, v.PlotRect[3] - 1));
}

ReadingPixelMapper::ReadingPixelMapper(const MapViewState& v)
    : window_(VisibleWindow(v)),
      scale_(v.PlotScale),
      left_(v.PlotRect[0]),
      top_(v.PlotRect[1]),
      w_(v.PlotRect[2] - v.PlotRect[0]),
      h_(v.PlotRect[3] - v.PlotRect[1]) {}

QPointF LogicalToPixel(const MapViewState& v, LogicalPoint p) {
    return ReadingPixelMapper(v).LogicalToPixel(p);
}

QPointF ReadingPixel(const MapViewState& v, double east, double north) {
    return ReadingPixelMapper(v)(east, north);
}

MapPosition PixelToMap(const MapViewState& v, double px, double py) {
    const MapWindow win = VisibleWindow(v);
    const double w = v.PlotRect[2] - v.PlotRect[0];
    const double h = v.PlotRect[3] - v.PlotRect[1];
    const double s = v.PlotScale;
    const double frame = kMapFrameSize * s;
    // This guard prevents division by a zero width or height below.
    if (w <= 0 || h <= 0) return {win.EastLow, win.NorthLow};
    // Truncating to int mirrors the forward mapping, so a pixel maps back to the logical unit
    // drawn there.
    const int lx =
        static_cast<int>((px - v.PlotRect[0] - kMapOriginX * w) * kMapWindowWidth * s / w);
    const int ly =
        static_cast<int>((kMapOriginY * h - (py - v.PlotRect[1])) * kMapWindowHeight * s / h);
    // Logical units map back to metres across the frame side, e.g. lx = 500 at S = 1000 is
    // mid-window.
    return {win.EastLow + lx * (win.EastHigh - win.EastLow) / frame,
            win.NorthLow + ly * (win.NorthHigh - win.NorthLow) / frame};
}

}  // namespace kv
