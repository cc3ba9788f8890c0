// The drawing dispatch: the plot chosen by the survey's PlotType, drawn for the current
// acquisition from the document's state into a client rectangle. Showing a wait cursor while it
// runs is the caller's business.
#pragma once

#include <QPainter>
#include <QRect>
#include <vector>

#include "model/PlotKind.h"
#include "view/LocalXYCache.h"
#include "view/ProfilePlot.h"
#include "view/TimeSeriesPlot.h"

namespace kv {

class CKelvorateDoc;

// What the view keeps between drawings: the plots built by the last drawing (the mouse editing
// reads their panel layout), the local-coordinate cache, and the advanced-edit band to outline.
struct PlotViews {
    LocalXYCache LocalXY;
    TimeSeriesPlot TimeSeries;
    ProfilePlot Profile;
    std::vector<double> SelectionEast;   // m, band corners (closed); empty when none
    std::vector<double> SelectionNorth;  // m
};

// Draws the document's current plot into the client rectangle (the layout always follows the
// client rectangle, whatever the size of the painted surface). Returns false when nothing was
// drawn (no acquisition, an empty current acquisition, a plot that cannot be built).
bool DrawPlot(QPainter& painter, CKelvorateDoc& doc, const QRect& client, PlotViews& views);

}  // namespace kv
