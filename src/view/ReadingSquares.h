// The reading squares of the location maps: every reading of an acquisition placed on the map
// and stamped once per pixel, the enabled ones marked on all cores.
#pragma once

#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "view/MapGeometry.h"

namespace kv {

class CMagAcq;

// Everything one drawing needs to place things: the mapping, the visible window, the scale.
struct MapFrame {
    explicit MapFrame(const MapViewState& view) : Mapper(view) {}
    QTransform Transform;
    MapWindow Window;
    ReadingPixelMapper Mapper;
    double Scale = 1.0;
    double YScale = 1.0;  // device pixels per logical unit, vertically

    QPointF Device(double lx, double ly) const { return Transform.map(QPointF(lx, ly)); }
    QPoint Pixel(double east, double north) const {
        const QPointF p = Mapper(east, north);
        return {Whole(p.x()), Whole(p.y())};
    }

private:
    // Rounded, and held far off any picture: a position thousands of kilometres away is up to
    // 1e9 logical units, beyond the range of an int in pixels of a wide picture.
    static int Whole(double pixel) {
        constexpr long kFarPixel = 1L << 30;
        return static_cast<int>(std::clamp(std::lround(pixel), -kFarPixel, kFarPixel));
    }
};

// Bits of a picture's pixels that the painting lends to each drawing of squares in turn, so
// that a picture's worth of memory is taken once.
using PixelBits = std::vector<std::uint64_t>;

// The enabled readings' squares, and the pixels of the disabled ones in reading order for
// drawing over them.
std::vector<QPoint> DrawEnabledReadings(QPainter& painter, const MapFrame& f, const QRect& client,
                                        const CMagAcq& acq, PixelBits& scratch);

// Grey squares at the pixels of disabled readings, once per pixel.
void DrawDisabledReadings(QPainter& painter, const MapFrame& f, const QRect& client,
                          const std::vector<QPoint>& pixels, PixelBits& scratch);

}  // namespace kv
