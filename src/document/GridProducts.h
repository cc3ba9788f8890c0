// Grid products beyond the four images: a transform of any georeferenced grid (a raster file or
// an image's grid), with the field direction for the reduction to the pole taken from the World
// Magnetic Model when the user gives none.
#pragma once

#include <string>

#include "common/Progress.h"
#include "export/GeoRaster.h"
#include "imaging/GridTransforms.h"
#include "imaging/MagImage.h"
#include "imaging/MinimumCurvature.h"

namespace kv {

struct TransformRequest {
    TransformParams Params;
    // Reduction to the pole: Params' field direction was given; otherwise the model's at the
    // grid centre and DecimalYear (0: the grid's SURVEY_DATE metadata, else today).
    bool DirectionGiven = false;
    double DecimalYear = 0.0;
    std::string Note;  // set: how the field direction was chosen, for the user
    // Micro-levelling: a NaN line azimuth and zero cutoffs in Params.Decorrugation are taken
    // from the survey's lines (a raster file has none: the direction and the cutoff must be
    // given); set: what the filter removed.
    GridChange Removed;
};

struct LinePattern;
// Fills what a micro-levelling request leaves open from the survey's line pattern (null: none
// known): the lines' direction, a cutoff of kDecorrugationCutoffSpacings line spacings and an
// along-line cutoff of kDecorrugationAlongSpacings. Error text when something stays open.
std::string CompleteDecorrugation(DecorrugationParams& params, const LinePattern* lines);

// Metadata item holding the decimal year of a survey grid.
inline constexpr char kSurveyDateItem[] = "SURVEY_DATE";

// Transforms the raster in place (values, title, unit and metadata); coefficientDir holds the
// model files. Error text, "cancelled" when progress stopped it, or empty.
std::string ApplyTransform(GeoRaster& raster, TransformRequest& request,
                           const std::string& coefficientDir, const ProgressFn& progress = {});

// Reads a single-band raster, transforms it and writes a GeoTIFF with the same georeferencing.
// Error text (naming the file) or empty.
std::string TransformGridFile(const std::string& in, const std::string& out,
                              TransformRequest& request, const std::string& coefficientDir,
                              const ProgressFn& progress = {});

// How an image plot type's grid product is made: inverse distance on the image's nodes, or
// minimum curvature on the image's lattice (CellM 0) or on square cells of CellM metres; both
// blank outside the image's line-end outline.
struct GridProductParams {
    GridMethod Method = GridMethod::InverseDistance;
    double Tension = 0.25;  // minimum curvature, 0..1
    double CellM = 0.0;     // minimum curvature: node spacing (m); 0 takes the image's lattice
};

}  // namespace kv
