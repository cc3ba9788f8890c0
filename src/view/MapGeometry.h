// Geometry of the location map: extents, the visible window under zoom and pan, and the
// anisotropic logical-to-device mapping shared by drawing and mouse editing.
//
// Logical frame: a square of S = 1000 x PlotScale units, y pointing up. The device mapping is
// window (1200, 1300) x PlotScale onto viewport (W, -H) with origin (int(0.125 W), int(0.9 H)),
// so the frame spans device x 0.125 W .. ~0.958 W and y 0.9 H .. ~0.131 H for any window shape.
#pragma once

#include <QPointF>
#include <QRect>
#include <QTransform>
#include <cmath>

#include "document/DocState.h"
#include "model/LocalFrame.h"

namespace kv {

class CMagSurvey;

constexpr double kMapWindowWidth = 1200.0;   // logical units across the client width
constexpr double kMapWindowHeight = 1300.0;  // logical units across the client height
constexpr double kMapFrameSize = 1000.0;     // side of the square frame, logical units
constexpr double kMapOriginX = 0.125;        // frame origin as fractions of the client size
constexpr double kMapOriginY = 0.9;
constexpr double kMapMargin = 0.03;  // extents widened by 3 % of their span per side

// Data extents of the readings (metres and degrees) before and after the margin.
using MapExtent = GeoExtent;

// Raw extents over the records of the current acquisition, or of all acquisitions when
// surveyExtent is set, from the survey's print. False when there is nothing to draw (no
// acquisition, invalid current acquisition, an acquisition without records among those
// measured, a print of another survey).
bool ComputeMapExtent(const CMagSurvey& survey, const PositionPrint& print, bool surveyExtent,
                      MapExtent& extent);

// Each of the four extents widened by kMapMargin of its span on both sides.
MapExtent WidenExtent(const MapExtent& raw);

// Stores a widened extent into the map state.
void StoreExtent(MapViewState& view, const MapExtent& widened);

// The visible window: the extents shifted by the pans and widened or narrowed by the zoom.
struct MapWindow {
    double EastLow = 0, EastHigh = 0, NorthLow = 0, NorthHigh = 0;
    double LatLow = 0, LatHigh = 0, LonLow = 0, LonHigh = 0;
};
MapWindow VisibleWindow(const MapViewState& view);

struct LogicalPoint {
    int X = 0;
    int Y = 0;
};

// East and north (m) to logical frame coordinates, truncated to int. A window of zero span on an
// axis (all readings at one position) places the readings in the middle of the frame on that axis.
// Logical coordinates far outside the frame are held at +-1e9 so that a wild position (or a
// missing one) can never overflow the conversion to int.
constexpr double kFarLogical = 1e9;
inline int LogicalAxis(double value, double lo, double hi, double size) {
    const double span = hi - lo;
    if (span == 0.0 || !std::isfinite(span)) return static_cast<int>(size / 2);
    const double v = (value - lo) * size / span;
    if (!(v > -kFarLogical)) return static_cast<int>(-kFarLogical);
    if (!(v < kFarLogical)) return static_cast<int>(kFarLogical);
    return static_cast<int>(v);
}
inline LogicalPoint MapToLogical(const MapWindow& w, double plotScale, double east, double north) {
    const double s = kMapFrameSize * plotScale;
    return {LogicalAxis(east, w.EastLow, w.EastHigh, s),
            LogicalAxis(north, w.NorthLow, w.NorthHigh, s)};
}

// Logical-to-device mapping for a client rectangle (left and top are honoured).
QTransform MapTransform(const QRect& client, double plotScale);

// Device pixel of a logical frame position, by the mouse-editing formula
// x = (int(lx) / (1200 S) + 0.125) W, y = 0.9 H - H int(ly) / (1300 S), relative to PlotRect.
QPointF LogicalToPixel(const MapViewState& view, LogicalPoint logical);

// Device pixel of a reading at east/north (m) in the last drawn map layout (PlotRect, extents).
QPointF ReadingPixel(const MapViewState& view, double east, double north);

// The same mapping with the window and layout taken once, for loops over many readings.
class ReadingPixelMapper {
public:
    explicit ReadingPixelMapper(const MapViewState& view);
    QPointF operator()(double east, double north) const {
        return LogicalToPixel(Logical(east, north));
    }
    LogicalPoint Logical(double east, double north) const {
        return MapToLogical(window_, scale_, east, north);
    }
    QPointF LogicalToPixel(LogicalPoint p) const {
        return {left_ + (p.X / (kMapWindowWidth * scale_) + kMapOriginX) * w_,
                top_ + kMapOriginY * h_ - h_ * p.Y / (kMapWindowHeight * scale_)};
    }

private:
    MapWindow window_;
    double scale_, left_, top_, w_, h_;
};

struct MapPosition {
    double East = 0;   // m
    double North = 0;  // m
};
// A client pixel back to east/north (m) of the last drawn map: the inverse mapping, with the
// logical coordinate truncated to int as the forward mapping does. A zero-size PlotRect gives the
// low corner of the window.
MapPosition PixelToMap(const MapViewState& view, double px, double py);

// Client rectangle stored in the map state by the last drawing.
QRect PlotRectOf(const MapViewState& view);

}  // namespace kv
