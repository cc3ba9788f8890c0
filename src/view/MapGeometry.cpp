#include "view/MapGeometry.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/Stretches.h"
#include "model/MagSurvey.h"

namespace kv {

namespace {

constexpr double kExtentStart = 1e20;  // starting minimum (and negated maximum) of an extent scan

void Include(MapExtent& e, const MapExtent& part) {
    e.NorthMin = std::min(e.NorthMin, part.NorthMin);
    e.NorthMax = std::max(e.NorthMax, part.NorthMax);
    e.EastMin = std::min(e.EastMin, part.EastMin);
    e.EastMax = std::max(e.EastMax, part.EastMax);
    e.LatMin = std::min(e.LatMin, part.LatMin);
    e.LatMax = std::max(e.LatMax, part.LatMax);
    e.LonMin = std::min(e.LonMin, part.LonMin);
    e.LonMax = std::max(e.LonMax, part.LonMax);
}

// Extents of one acquisition's records, enabled or not, measured on all cores; false without
// records. A NaN never replaces a bound.
bool AcquisitionExtent(const CMagAcq& acq, MapExtent& e) {
    if (acq.Records.empty()) return false;
    constexpr std::size_t kReadingsPerStretch = 65536;
    const CMagRecord* records = acq.Records.data();
    std::vector<MapExtent> parts(StretchCount(acq.Records.size(), kReadingsPerStretch), e);
    ForEachNumberedStretch(acq.Records.size(), parts.size(),
                           [&](std::size_t k, std::size_t from, std::size_t to) {
                               MapExtent& p = parts[k];
                               for (std::size_t i = from; i < to; ++i) {
                                   const CMagRecord& r = records[i];
                                   p.NorthMin = std::min<double>(p.NorthMin, r.LocalY);
                                   p.NorthMax = std::max<double>(p.NorthMax, r.LocalY);
                                   p.EastMin = std::min<double>(p.EastMin, r.LocalX);
                                   p.EastMax = std::max<double>(p.EastMax, r.LocalX);
                                   p.LatMin = std::min(p.LatMin, r.Latitude);
                                   p.LatMax = std::max(p.LatMax, r.Latitude);
                                   p.LonMin = std::min(p.LonMin, r.Longitude);
                                   p.LonMax = std::max(p.LonMax, r.Longitude);
                               }
                           });
    for (const MapExtent& p : parts) Include(e, p);
    return true;
}

void Widen(double lo, double hi, double& outLo, double& outHi) {
    const double span = hi - lo;
    outLo = lo - kMapMargin * span;
    outHi = hi + kMapMargin * span;
}

// One axis of the visible window: shift by pan spans, grow by (zoom - 1) / 2 span per side.
void WindowAxis(double lo, double hi, double pan, double zoom, double& outLo, double& outHi) {
    const double span = hi - lo;
    const double h = (zoom - 1.0) * 0.5;
    outLo = lo + pan * span - h * span;
    outHi = hi + pan * span + h * span;
}

}  // namespace

bool ComputeMapExtent(const CMagSurvey& survey, bool surveyExtent, MapExtent& extent) {
    if (survey.Acquisitions.empty() || survey.Current() == nullptr) return false;
    MapExtent e;
    e.NorthMin = e.EastMin = e.LatMin = e.LonMin = kExtentStart;
    e.NorthMax = e.EastMax = e.LatMax = e.LonMax = -kExtentStart;
    if (surveyExtent) {
        for (const auto& acq : survey.Acquisitions)
            if (!AcquisitionExtent(acq, e)) return false;
    } else if (!AcquisitionExtent(*survey.Current(), e)) {
        return false;
    }
    extent = e;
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
    const double ox = client.left() + static_cast<int>(kMapOriginX * w);
    const double oy = client.top() + static_cast<int>(kMapOriginY * h);
    return QTransform(w / (kMapWindowWidth * plotScale), 0, 0, -h / (kMapWindowHeight * plotScale),
                      ox, oy);
}

QRect PlotRectOf(const MapViewState& v) {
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
    if (w <= 0 || h <= 0) return {win.EastLow, win.NorthLow};
    const int lx =
        static_cast<int>((px - v.PlotRect[0] - kMapOriginX * w) * kMapWindowWidth * s / w);
    const int ly =
        static_cast<int>((kMapOriginY * h - (py - v.PlotRect[1])) * kMapWindowHeight * s / h);
    return {win.EastLow + lx * (win.EastHigh - win.EastLow) / frame,
            win.NorthLow + ly * (win.NorthHigh - win.NorthLow) / frame};
}

}  // namespace kv
