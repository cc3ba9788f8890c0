// Display state the document keeps for the plots (no drawing code here).
#pragma once

#include <vector>

namespace kv {

struct MapViewState {
    int PlotRect[4] = {0, 0, 0, 0};   // left, top, right, bottom of the last layout, pixels
    double SelectionWidth = 10.0;     // m, full width of the advanced-edit band
    double NorthMin = 0, NorthMax = 0, EastMin = 0, EastMax = 0;
    double LatMin = 0, LatMax = 0, LonMin = 0, LonMax = 0;
    double Zoom = 1.0;
    double PanVertical = 0.0;
    double PanHorizontal = 0.0;
    double PlotScale = 1.0;
    double ClickNorth = 0.0;
    double ClickEast = 0.0;
    std::vector<int> Selection;       // advanced-edit selection: record indices of the current acq

    bool AtHome() const {
        return PanVertical == 0.0 && PanHorizontal == 0.0 && Zoom == 1.0 && SelectionWidth == 10.0;
    }
};

struct ProfileState {
    int LinesPerPage = 4;
    double ResampleSpace = 2.0;  // m
    int PageIndex = 0;
};

}  // namespace kv
