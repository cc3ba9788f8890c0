#include "view/MapSelection.h"

#include <cmath>
#include <numbers>

#include "model/MagAcq.h"
#include "view/MapGeometry.h"

namespace kv {

std::vector<int> ReadingsInPixelRect(const MapViewState& view, const CMagAcq& acq,
                                     const QRect& rect) {
    std::vector<int> out;
    const MapWindow window = VisibleWindow(view);
    const QRectF r(rect.left(), rect.top(), rect.width() - 1, rect.height() - 1);
    for (std::size_t i = 0; i < acq.Records.size(); ++i) {
        const auto& rec = acq.Records[i];
        const QPointF p =
            LogicalToPixel(view, MapToLogical(window, view.PlotScale, rec.LocalX, rec.LocalY));
        if (p.x() >= r.left() && p.x() <= r.right() && p.y() >= r.top() && p.y() <= r.bottom())
            out.push_back(static_cast<int>(i));
    }
    return out;
}

SelectionBand BuildSelectionBand(double east1, double north1, double east2, double north2,
                                 double widthM) {
    constexpr double kQuarterTurn = std::numbers::pi / 2;
    const double a = std::atan2(east2 - east1, north2 - north1);  // azimuth, clockwise from north
    const double h = widthM / 2;
    const double leftN = h * std::cos(a + kQuarterTurn), leftE = h * std::sin(a + kQuarterTurn);
    const double rightN = h * std::cos(a - kQuarterTurn), rightE = h * std::sin(a - kQuarterTurn);
    SelectionBand b;
    b.North = {north1 + leftN, north2 + leftN, north2 + rightN, north1 + rightN, north1 + leftN};
    b.East = {east1 + leftE, east2 + leftE, east2 + rightE, east1 + rightE, east1 + leftE};
    return b;
}

bool InsidePolygon(const std::vector<double>& x, const std::vector<double>& y, double px,
                   double py) {
    const std::size_t n = std::min(x.size(), y.size());
    bool inside = false;
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        if ((y[i] > py) != (y[j] > py) && px < (x[j] - x[i]) * (py - y[i]) / (y[j] - y[i]) + x[i])
            inside = !inside;
    }
    return inside;
}

std::vector<int> ReadingsInBand(const CMagAcq& acq, const SelectionBand& band) {
    std::vector<int> out;
    if (band.East.size() < 3) return out;
    for (std::size_t i = 0; i < acq.Records.size(); ++i)
        if (InsidePolygon(band.East, band.North, acq.Records[i].LocalX, acq.Records[i].LocalY))
            out.push_back(static_cast<int>(i));
    return out;
}

}  // namespace kv
