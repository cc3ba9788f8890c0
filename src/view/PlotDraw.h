// The drawing dispatch: the plot chosen by the survey's PlotType, drawn for the current
// acquisition from the document's state into a client rectangle. Showing a wait cursor while it
// runs is the caller's business.
#pragma once

#include <QPainter>
#include <QRect>
#include <vector>

#include "view/LocalXYCache.h"
#include "view/ProfilePlot.h"
#include "view/TimeSeriesPlot.h"

namespace kv {

class CKelvorateDoc;

// Plot types (values of CMagSurvey::PlotType).
enum PlotKind : int {
    kCurrentAcqMap = 0,
    kTimeSeriesPlot = 1,
    kSurveyMap = 2,
    kFieldProfile = 3,
    kFieldImage = 4,
    kGradientProfile = 5,
    kUpwardProfile = 6,
    kDownwardProfile = 7,
    kGradientImage = 8,
    kUpwardImage = 9,
    kDownwardImage = 10,
};

bool IsProfilePlotType(int plotType);
bool IsImagePlotType(int plotType);

// What the view keeps between drawings: the plots built by the last drawing (the mouse editing
// reads their panel layout) and the local-coordinate cache.
struct PlotViews {
    LocalXYCache LocalXY;
    TimeSeriesPlot TimeSeries;
    ProfilePlot Profile;
};

// Draws the document's current plot into the client rectangle (the layout always follows the
// client rectangle, whatever the size of the painted surface). Returns false when nothing was
// drawn (no acquisition, an empty current acquisition, a plot that cannot be built).
bool DrawPlot(QPainter& painter, CKelvorateDoc& doc, const QRect& client, PlotViews& views);

}  // namespace kv
