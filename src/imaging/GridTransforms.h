// Wavenumber-domain transforms of a regular grid of the total-field anomaly: upward continuation,
// vertical and horizontal derivatives, reduction to the pole, total gradient amplitude and tilt.
#pragma once

#include <string>
#include <vector>

#include "common/Progress.h"
#include "imaging/Decorrugation.h"

namespace kv {

// A regular grid, row 0 to the south, column 0 to the west; rows north, columns east. Blank
// nodes are NaN.
struct GridData {
    int Rows = 0;
    int Cols = 0;
    double StepEast = 1.0;       // m between columns
    double StepNorth = 1.0;      // m between rows
    std::vector<double> Values;  // Rows x Cols, row-major

    double& At(int r, int c) { return Values[static_cast<std::size_t>(r) * Cols + c]; }
    double At(int r, int c) const { return Values[static_cast<std::size_t>(r) * Cols + c]; }
};

enum class TransformOp {
    Upward,              // continuation by Height (m) upward, nT
    VerticalDerivative,  // d^n/dz^n, z positive downward, nT/m^n
    DerivativeEast,      // d/dx, x east, nT/m
    DerivativeNorth,     // d/dy, y north, nT/m
    ReduceToPole,        // nT
    TotalGradient,       // sqrt(dx^2 + dy^2 + dz^2), nT/m
    Tilt,                // atan(dz / |grad_h|), rad
    MicroLevel,          // the stripes along the survey lines removed, the input's unit
};

struct TransformParams {
    TransformOp Op = TransformOp::Upward;
    double Height = 0.0;  // m, upward continuation (>= 0)
    int Order = 1;        // vertical derivative order 1..kMaxDerivativeOrder
    // Reduction to the pole: the geomagnetic field direction (degrees; inclination positive
    // downward, declination clockwise from north) and the magnetisation direction, which is the
    // field's (induced magnetisation) unless both are given.
    double FieldInclination = 90.0;
    double FieldDeclination = 0.0;
    bool Remanent = false;
    double MagInclination = 90.0;
    double MagDeclination = 0.0;
    DecorrugationParams Decorrugation;  // micro-levelling: the lines and the stripes' band
};

constexpr int kMaxDerivativeOrder = 4;

// Node share of the padding on each side of each axis (at least), before rounding up to a size
// the FFT factors well.
constexpr double kPadFraction = 0.25;

// Transforms a grid; blank nodes are filled for the transform and blank again in the result.
// Returns an error text (bad grid or parameters) or empty; false progress cancels ("cancelled").
std::string TransformGrid(const GridData& in, const TransformParams& params, GridData& out,
                          const ProgressFn& progress = {});

// Name of the operation as the command line spells it ("upward", "vd", "dx", "dy", "rtp",
// "tga", "tilt", "microlevel") and its caption and unit for a picture or a file's metadata (an
// empty unit: the input's).
const char* TransformOpName(TransformOp op);
bool ParseTransformOp(const std::string& name, TransformOp& op);
std::string TransformTitle(const TransformParams& params);
// The unit of a grid in `input` after the transform: the same for continuation and reduction to
// the pole, one more "/m" for each derivative; empty when the grid keeps its own.
std::string TransformUnit(const TransformParams& params, const std::string& input);

// The fill of blank nodes used before a transform: each blank node takes a smooth interpolation
// (harmonic, by relaxation started from the nearest data along its row and column). A grid
// without any data is left as it is.
void FillBlanks(GridData& grid);

// The size an axis of n nodes is padded to: at least n (1 + 2 kPadFraction), a product of 2, 3,
// 5 and 7.
int PaddedSize(int n);

}  // namespace kv
