// Which readings a mouse gesture on the location map selects: a pixel rectangle (data point
// edit); the band of advanced editing is measured in metres by the document (DocMouseEdit.h).
#pragma once

#include <QRect>
#include <vector>

#include "document/DocMouseEdit.h"
#include "document/DocState.h"

namespace kv {

class CMagAcq;

// Indices (ascending) of the acquisition's readings whose map pixel, in the layout of the last
// drawing, lies inside the rectangle (edges included).
std::vector<int> ReadingsInPixelRect(const MapViewState& view, const CMagAcq& acq,
                                     const QRect& rect);

}  // namespace kv
