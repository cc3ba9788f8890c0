// Micro-levelling (decorrugation) of a gridded image: the residual level differences between
// survey lines show as stripes along the lines, short across them and long along them. They are
// taken out by a directional filter oriented on the lines, and what it removed is reported.
#pragma once

namespace kv {

struct GridData;

// The stripes' band: shorter than CutoffM across the lines and longer than AlongCutoffM along
// them.
struct DecorrugationParams {
    double LineAzimuthDeg = 0.0;  // direction of the survey lines, clockwise from north
    double CutoffM = 0.0;         // across-line wavelength below which a level step is a stripe
    double AlongCutoffM = 0.0;    // along-line wavelength above which it is a stripe
};

// The defaults for lines spacingM apart: stripes shorter than four line spacings across the
// lines (a line's level step between its two neighbours has half its energy above that) and
// longer than twenty along them.
inline constexpr double kDecorrugationCutoffSpacings = 4.0;
inline constexpr double kDecorrugationAlongSpacings = 20.0;
DecorrugationParams DefaultDecorrugation(double lineAzimuthDeg, double lineSpacingM);

// Share of the spectrum at wavenumber (kx east, ky north; rad/m) that is stripe: the product of
// a Butterworth high-pass across the lines and a Butterworth low-pass along them, 0 to 1.
double StripeResponse(const DecorrugationParams& p, double kx, double ky);

// Error text for parameters the filter cannot use, empty when they are sound.
const char* CheckDecorrugation(const DecorrugationParams& p);

// The least-squares plane through the nodes of a grid that hold a value, = Mean + PerCol (c -
// centre column) + PerRow (r - centre row); AddPlane adds it times `sign` to every node.
struct GridPlane {
    double Mean = 0.0, PerCol = 0.0, PerRow = 0.0;
};
GridPlane FitGridPlane(const GridData& grid);
void AddPlane(GridData& grid, const GridPlane& plane, double sign);

// What a change of a grid took away: RMS and largest absolute value of before - after over the
// nodes that hold a value in both.
struct GridChange {
    long long Nodes = 0;
    double Rms = 0.0;  // in the grid's unit (nT for a field)
    double MaxAbs = 0.0;
};
GridChange CompareGrids(const GridData& before, const GridData& after);

}  // namespace kv
