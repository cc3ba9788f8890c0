/*
 * Turns each survey line into equally spaced points. The line's field values are resampled at
 * spacingM, the same number of points is placed along the line from the survey's reference corner,
 * and each value and point pair becomes one CSV row, with degrees to eight decimals and metres and
 * nT to two.
 */
#include "export/XyzExport.h"

#include "common/Geodesy.h"
#include "common/Text.h"
#include "imaging/Gridding.h"
#include "model/LocalFrame.h"

namespace kv {

namespace {
constexpr double kReverseAzimuthGapDeg = 135.0;  // lines flown opposite to the first line
constexpr int kCoordinateDecimals = 8;
constexpr int kMetricDecimals = 2;
}  // namespace

std::vector<std::string> BuildXyzRows(CMagSurvey& survey, double spacingM) {
    std::vector<std::string> rows{
        "Line_ID,  Latitude, Longitude, Easting, Northing, Total_Field(nT)"};
    const auto corner = ReferenceCorner(survey);
    // Without a reference corner or without any line, only the header row is returned.
    if (!corner || survey.Lines.empty()) return rows;
    const double firstAzimuth = survey.Lines.front().Azimuth;
    for (auto& line : survey.Lines) {
        // Each line is compared with the first line's azimuth. A line whose difference exceeds
        // 135°, such as 190° against 10°, counts as flown the opposite way and is resampled and
        // placed reversed.
        const bool reversed = AzimuthDifference(firstAzimuth, line.Azimuth) > kReverseAzimuthGapDeg;
        const std::vector<float> values =
            ResampleLine(line, reversed, spacingM, survey.BaseCorrectedOffset);
        // Passing values.size() makes the points match the values index by index.
        const auto points = PlaceAlongLine(line, reversed, spacingM, values.size(),
                                           corner->Latitude, corner->Longitude);
        for (std::size_t k = 0; k < points.size(); ++k) {
            const PlacedPoint& p = points[k];
            rows.push_back(line.Name + ", " + FormatFixed(p.Latitude, kCoordinateDecimals) + ", " +
                           FormatFixed(p.Longitude, kCoordinateDecimals) + ", " +
                           FormatFixed(p.East, kMetricDecimals) + ", " +
                           FormatFixed(p.North, kMetricDecimals) + ", " +
                           FormatFixed(values[k], kMetricDecimals));
        }
    }
    return rows;
}

}  // namespace kv
