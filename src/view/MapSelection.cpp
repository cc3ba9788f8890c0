/*
 * Finds selected readings by projecting each reading's local coordinates to a map pixel with the
 * view's last layout and keeping those inside a gesture's pixel rectangle.
 */
#include "view/MapSelection.h"

#include "model/MagAcq.h"
#include "view/MapGeometry.h"

namespace kv {

std::vector<int> ReadingsInPixelRect(const MapViewState& view, const CMagAcq& acq,
                                     const QRect& rect) {
    std::vector<int> out;
    const ReadingPixelMapper mapper(view);
    // A QRect's right edge is left + width - 1, so the float rectangle is shrunk by one to end on
    // the same last pixel; a 10 x 10 rect at (0, 0) accepts pixels 0 to 9 inclusive.
    const QRectF r(rect.left(), rect.top(), rect.width() - 1, rect.height() - 1);
    for (std::size_t i = 0; i < acq.Records.size(); ++i) {
        const auto& rec = acq.Records[i];
        const QPointF p = mapper(rec.LocalX, rec.LocalY);
        if (p.x() >= r.left() && p.x() <= r.right() && p.y() >= r.top() && p.y() <= r.bottom())
            out.push_back(static_cast<int>(i));
    }
    return out;
}

}  // namespace kv
