// Display state the document keeps for the plots (no drawing code here).
#pragma once

#include <vector>

#include "common/GeoExtent.h"
#include "processing/EditSelection.h"

namespace kv {

// The pending advanced-edit action, kept in the document's EditMode as its integer.
enum EditModeCode : int {
    kEditNone = 0,
    kEditDisable = 1,
    kEditEnable = 2,
    kEditAddLine = 3,
    kEditManualLeveling = 5,
};

// The extents (from GeoExtent) are those of the last map layout, margin included.
struct MapViewState : GeoExtent {
    int PlotRect[4] = {0, 0, 0, 0};  // left, top, right, bottom of the last layout, pixels
    double SelectionWidth = 10.0;    // m, full width of the advanced-edit band
    double Zoom = 1.0;
    double PanVertical = 0.0;
    double PanHorizontal = 0.0;
    double PlotScale = 1.0;
    double ClickNorth = 0.0;  // m, first point of the advanced-edit segment
    double ClickEast = 0.0;
    double ClickNorth2 = 0.0;  // m, second point
    double ClickEast2 = 0.0;
    // The advanced-edit band: north (m) of its five corners, the fifth closing on the first;
    // empty when there is no band. Its emptiness is what "there is a selection" means.
    std::vector<double> Selection;
    std::vector<double> SelectionEast;  // m, east of the same corners
    std::vector<int> SelectedRecords;   // current acquisition's readings inside the band
    SelectionSegment Segment;           // statistics and sub-segments of SelectedRecords

    bool AtHome() const {
        return PanVertical == 0.0 && PanHorizontal == 0.0 && Zoom == 1.0 && SelectionWidth == 10.0;
    }
    bool HasBand() const { return !Selection.empty() && Selection.size() == SelectionEast.size(); }
};

struct ProfileState {
    int LinesPerPage = 4;
    double ResampleSpace = 2.0;  // m
    int PageIndex = 0;
};

}  // namespace kv
