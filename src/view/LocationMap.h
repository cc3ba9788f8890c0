// The location maps: reading positions as small squares on a plan view with the survey lines,
// line names, a 6 x 6 grid, latitude/longitude tick labels, axis titles and a title.
#pragma once

#include <QColor>
#include <QPainter>
#include <QRect>
#include <string>
#include <vector>

#include "document/DocState.h"

namespace kv {

class CMagAcq;
class CMagSurvey;
class LocalXYCache;

// Colours shared by the map and the mouse-editing feedback.
inline const QColor kFrameColor{0, 0, 0};
inline const QColor kGridColor{0, 255, 0};
inline const QColor kEnabledReadingColor{0, 0, 255};
inline const QColor kDisabledReadingColor{192, 192, 192};
inline const QColor kLineSegmentColor{251, 247, 25};
inline const QColor kRedBandColor{255, 0, 0};
inline const QColor kGreenBandColor{0, 255, 0};
constexpr int kFramePenWidth = 3;    // pixels
constexpr int kSegmentPenWidth = 8;  // pixels
constexpr int kBandPenWidth = 2;     // pixels
constexpr int kReadingHalfSize = 2;  // pixels at PlotScale 1: a 5 x 5 square

struct LocationMapOptions {
    bool Hide = false;          // hide disabled readings, line labels and segments
    bool AdvancedEdit = false;  // draw the advanced-edit band outline (current-acquisition map)
    int EditMode = 0;           // 3 draws the band green, any other mode red
    bool WholeSurvey = false;   // all acquisitions (the survey map)
    bool SurveyExtent = false;  // extent of the whole survey
    std::string SurveyName;     // title prefix of the survey map (empty in a new document)
    // Corners of the advanced-edit band (m east, m north), closed; empty when there is none.
    std::vector<double> SelectionEast, SelectionNorth;
};

// Draws one map into the client rectangle and stores the extents and PlotRect in the map state.
// The local coordinates are brought up to date first (through the cache when one is given).
// Returns false, drawing nothing at all, when there is nothing to draw.
bool DrawLocationMap(QPainter& painter, CMagSurvey& survey, MapViewState& view,
                     const LocationMapOptions& options, const QRect& client,
                     LocalXYCache* cache = nullptr);

// The two halves of DrawLocationMap. The layout brings the local coordinates up to date and
// stores the extents and PlotRect (what mouse editing reads); the painting only draws the map
// laid out last. Both return false when there is nothing to draw.
bool LayoutLocationMap(CMagSurvey& survey, MapViewState& view, const LocationMapOptions& options,
                       const QRect& client, LocalXYCache* cache = nullptr);
bool PaintLocationMap(QPainter& painter, const CMagSurvey& survey, const MapViewState& view,
                      const LocationMapOptions& options);

// Squares of the listed readings of the current acquisition in their present state, in the map
// laid out last (a rectangle edit repaints only these). Returns the device rectangle touched.
QRect PaintReadingSquares(QPainter& painter, const CMagAcq& acq, const MapViewState& view,
                          const std::vector<int>& indices);

// Title of a map: the current acquisition's name, or the survey's name text for the survey map,
// followed by " Location Map".
std::string LocationMapTitle(const CMagSurvey& survey, const LocationMapOptions& options);

// The advanced-edit band outline through its corners with the dotted band pen, in the map
// layout last stored in the state.
void DrawSelectionOutline(QPainter& painter, const MapViewState& view,
                          const std::vector<double>& east, const std::vector<double>& north,
                          bool green);

}  // namespace kv
