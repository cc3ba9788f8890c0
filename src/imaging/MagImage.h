// A gridded colour image of the survey lines (total field, gradient, upward, downward).
// Gridding, colouring and drawing code fills these members; the project file stores
// Resolution, IdwPower, ResampleSpace, Levels and Colors, and whether a grid is present.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/Progress.h"
#include "model/PlotKind.h"

namespace kv {

class CMagSurvey;

// How an image's grid is made from the resampled line points: inverse distance over every point,
// or minimum curvature with tension (the standard for line data) on the same nodes.
enum class GridMethod { InverseDistance, MinimumCurvature };

class CMagImage {
public:
    static constexpr float BlankValue = 9e30f;  // written into cells outside the blanking polygon

    std::vector<std::uint8_t> Dib;     // packed 4-bit bitmap of the last drawing
    int ImageRect[4] = {0, 0, 0, 0};   // left, top, right, bottom (logical units)
    float NorthMin = 0, NorthMax = 0;  // m
    float EastMin = 0, EastMax = 0;    // m
    float ValueMin = 0, ValueMax = 0;
    double LatMin = 0, LatMax = 0;  // degrees
    double LonMin = 0, LonMax = 0;  // degrees
    bool NeedsRegrid = false;
    // Set by the gridding that replaced a colour table lying wholly outside the new values with
    // the default table; the front end tells the user and clears it.
    bool ColorTableRenewed = false;
    std::vector<std::vector<std::uint8_t>> IndexImage;  // colour class per grid cell, rows north
    std::string Title;
    std::string Unit;
    std::vector<std::vector<float>> Grid;  // row r is north, column c is east
    std::vector<std::uint32_t> Colors;     // 0x00RRGGBB per class
    std::vector<double> Levels;            // lower bound of each class, ascending
    int Resolution = 64;                   // grid rows and columns
    int IdwPower = 2;                      // 1..10
    double ResampleSpace = 0.0;            // m; <= 0 takes the profile's
    // Not part of the project file's image record: the document keeps them beside the project.
    GridMethod Method = GridMethod::InverseDistance;
    double Tension = 0.25;  // minimum curvature, 0..1
    bool BareImage = false;
    double WidthRatio = 1.0;
    double HeightRatio = 1.0;

    int GridRowCount() const { return static_cast<int>(Grid.size()); }

    // Grids the survey lines when needed and sets Title/Unit for the plot type (4, 8, 9, 10).
    // defaultResampleSpace, upwardHeight, downwardHeight in m. False when nothing can be drawn
    // (no lines, no point, or cancelled through progress: the old grid then stays, still marked
    // for gridding). Writes ResampleSpace and Reversed into the survey's lines.
    bool Prepare(CMagSurvey& survey, int plotType, double defaultResampleSpace, double upwardHeight,
                 double downwardHeight, const ProgressFn& progress = {});

    // The document's "Refresh": forget the grid and the class image, grid again next time.
    void Refresh();
};

// Title and unit of the image of a plot type (4, 8, 9, 10) for the continuation heights (m).
void SetImageTitle(CMagImage& image, int plotType, double upwardHeight, double downwardHeight);

}  // namespace kv
