// Resampling of survey lines and inverse-distance gridding inside the line-end polygon.
#pragma once

#include <vector>

#include "imaging/MagImage.h"
#include "model/MagSurvey.h"

namespace kv {

// One line's resampled points: value and its place north/east of the gridding corner (m).
struct ResampledLine {
    std::vector<float> Values;
    std::vector<float> North;  // m
    std::vector<float> East;   // m
};

// Points of a line placed on the straight geodesic from its start record.
struct PlacedPoint {
    double Latitude = 0;   // degrees
    double Longitude = 0;  // degrees
    float East = 0;        // m from the corner
    float North = 0;       // m from the corner
};

// Levelled values of the enabled records of a line at distances 0, h, 2h, ... below the last
// record's distance from the start record (EndIndex when reversed). Empty when no record of
// the line is enabled or its acquisition is missing. Remembers h and reversed in the line.
std::vector<float> ResampleLine(SurveyLine& line, bool reversed, double h, double offsetNt);

// count points at k x spacing (m) from the line's start record along its direction (azimuth +
// 180 when reversed), measured from the corner (cornerLat, cornerLon, degrees).
std::vector<PlacedPoint> PlaceAlongLine(const SurveyLine& line, bool reversed, double spacing,
                                        std::size_t count, double cornerLat, double cornerLon);

// Heights of continuation (m). The first line that uses one rounds it down to whole resampling
// steps; the following lines of the same gridding keep that number of steps.
struct ContinuationHeights {
    double Upward = 10.0;
    double Downward = 4.0;
    int UpwardSteps = -1;    // -1 until rounded
    int DownwardSteps = -1;  // -1 until rounded
};

// One line's values and positions for a plot type (4, 8, 9, 10) at resampling distance s (m).
ResampledLine LinePoints(SurveyLine& line, bool reversed, int plotType, double cornerLat,
                         double cornerLon, double offsetNt, double s, ContinuationHeights& heights);

// Resamples every line into `lines` and sets the record and point extents of the image.
// False (image untouched) when the survey has no line, no line yields a point, or the progress
// (share of lines done) cancels.
bool GridLines(CMagImage& image, CMagSurvey& survey, int plotType, double upwardHeight,
               double downwardHeight, std::vector<ResampledLine>& lines,
               const ProgressFn& progress = {});

// Blanking polygon from the line ends (x = east, y = north): 2n + 1 vertices over the lines that
// have points. False when there are none.
struct Polygon {
    std::vector<float> X;
    std::vector<float> Y;
};
bool BoundaryPolygon(const std::vector<ResampledLine>& lines, Polygon& polygon);
// Even-odd (crossing number) test of a point (m) against the polygon.
bool InsidePolygon(const Polygon& polygon, float east, float north);

// Node positions of a grid of rows x cols over the image's point extent: steps are the extent
// divided by the count (the last node lies one step short of the maximum), single precision.
struct GridGeometry {
    int Rows = 0, Cols = 0;
    float East0 = 0, North0 = 0, StepE = 0, StepN = 0;  // m
    float EastAt(int c) const { return East0 + static_cast<float>(c) * StepE; }
    float NorthAt(int r) const { return North0 + static_cast<float>(r) * StepN; }
};
GridGeometry GridNodes(const CMagImage& image, int rows, int cols);
// The nodes of the image's own grid: Resolution rows and columns, kept within 8..4096 and to a
// multiple of 8 (whole 32-bit words per row of the 4-bit bitmap).
GridGeometry ImageGeometry(const CMagImage& image);

// Inverse-distance grid of image.Resolution rows and columns with image.IdwPower over every
// point, blank outside the polygon; sets Grid, ValueMin, ValueMax. Uses two threads; false when
// cancelled through progress (the image is then untouched).
bool IdwGrid(CMagImage& image, const std::vector<ResampledLine>& lines, const Polygon& polygon,
             const ProgressFn& progress = {});

// The same grid computed plainly, one node after another, weights and sums in double: the
// reference the fast grid is checked against.
void IdwGridReference(CMagImage& image, const std::vector<ResampledLine>& lines,
                      const Polygon& polygon);

}  // namespace kv
