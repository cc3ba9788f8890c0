// The drawing dispatch: the plot chosen by the survey's PlotType, drawn for the current
// acquisition from the document's state into a client rectangle. Showing a wait cursor while it
// runs is the caller's business.
#pragma once

#include <QPainter>
#include <QRect>
#include <vector>

#include "imaging/MagImage.h"
#include "model/PlotKind.h"
#include "view/LocalXYCache.h"
#include "view/ProfilePlot.h"
#include "view/TimeSeriesPlot.h"

namespace kv {

class CKelvorateDoc;

// What the view keeps between drawings: the plots built by the last drawing (the mouse editing
// reads their panel layout) and the local-coordinate cache.
struct PlotViews {
    LocalXYCache LocalXY;
    TimeSeriesPlot TimeSeries;
    ProfilePlot Profile;
    bool LaidOut = false;  // the last layout found something to draw
    int LaidOutType = -1;  // plot type of the last layout
    QRect Client;          // client rectangle of the last layout
    // The widget paints the advanced-edit band over its cached picture itself, so that a drag can
    // hide it without a repaint of the map; pictures draw it into the map.
    bool BandAsOverlay = false;
};

// The layout step before drawing: brings the local coordinates up to date and stores the map
// extents and PlotRect, builds and lays out the time series or the profile page. Images are not
// gridded here (see GridImageIfStale). False when there is nothing to draw.
bool LayoutPlot(CKelvorateDoc& doc, const QRect& client, PlotViews& views);

// True when the current plot is an image whose grid must be computed before it can be drawn
// (and the survey has lines to grid).
bool ImageIsStale(const CKelvorateDoc& doc);
// Grids the current image plot when it is stale; false when gridding failed or was cancelled.
bool GridImageIfStale(CKelvorateDoc& doc, const ProgressFn& progress = {});

// Draws what the last layout prepared; computes nothing (a stale image draws nothing).
bool PaintPlot(QPainter& painter, CKelvorateDoc& doc, const PlotViews& views);

// Layout, gridding and painting in one, for pictures and the command-line tool.
// Draws the document's current plot into the client rectangle (the layout always follows the
// client rectangle, whatever the size of the painted surface). Returns false when nothing was
// drawn (no acquisition, an empty current acquisition, a plot that cannot be built).
bool DrawPlot(QPainter& painter, CKelvorateDoc& doc, const QRect& client, PlotViews& views);

}  // namespace kv
