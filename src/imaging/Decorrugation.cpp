// Directional decorrugation: Minty's (1991, "Simple micro-levelling for aeromagnetic data",
// Exploration Geophysics 22) high-pass across the lines followed by a low-pass along them, done
// in the wavenumber domain with Butterworth responses so that the two passes are one product.
//
// Notation: theta the lines' azimuth; along-line unit vector u = (sin theta, cos theta) in (east,
// north); for a wavenumber k = (kx, ky), k_along = k . u and k_across = kx cos theta - ky sin
// theta. With kc = 2 pi / CutoffM and ka = 2 pi / AlongCutoffM, the stripe share is
//   S(k) = B(|k_across| / kc) (1 - B(|k_along| / ka)),  B(x) = 1 / (1 + x^(2n)),
// a high-pass across the lines times a low-pass along them; the micro-levelled grid is the input
// through 1 - S, and the grid removed is the input through S.
#include "imaging/Decorrugation.h"

#include <algorithm>
#include <cmath>

#include "imaging/GridTransforms.h"

namespace kv {

namespace {

constexpr double kPi = 3.141592653589793;
// Butterworth order: 24 dB per octave, so a stripe band a factor of two from the cutoff is
// passed or stopped to within 0.4 %, without the ringing of a sharp edge.
constexpr int kOrder = 4;

double LowPass(double x) {
    return 1.0 / (1.0 + std::pow(x, 2 * kOrder));
}

}  // namespace

DecorrugationParams DefaultDecorrugation(double lineAzimuthDeg, double lineSpacingM) {
    return {lineAzimuthDeg, kDecorrugationCutoffSpacings * lineSpacingM,
            kDecorrugationAlongSpacings * lineSpacingM};
}

double StripeResponse(const DecorrugationParams& p, double kx, double ky) {
    const double t = p.LineAzimuthDeg * kPi / 180.0;
    const double along = kx * std::sin(t) + ky * std::cos(t);
    const double across = kx * std::cos(t) - ky * std::sin(t);
    const double kc = 2.0 * kPi / p.CutoffM, ka = 2.0 * kPi / p.AlongCutoffM;
    return (1.0 - LowPass(std::abs(across) / kc)) * LowPass(std::abs(along) / ka);
}

const char* CheckDecorrugation(const DecorrugationParams& p) {
    if (!std::isfinite(p.LineAzimuthDeg)) return "The line direction must be a number of degrees.";
    if (!(p.CutoffM > 0) || !std::isfinite(p.CutoffM))
        return "The across-line cutoff must be a positive wavelength in metres.";
    if (!(p.AlongCutoffM > 0) || !std::isfinite(p.AlongCutoffM))
        return "The along-line cutoff must be a positive wavelength in metres.";
    return "";
}

// Normal equations of the three unknowns over the nodes holding a value, solved by Cramer's rule
// (centred indices keep them well conditioned).
GridPlane FitGridPlane(const GridData& g) {
    const double rc = (g.Rows - 1) / 2.0, cc = (g.Cols - 1) / 2.0;
    double n = 0, sc = 0, sr = 0, scc = 0, srr = 0, scr = 0, sv = 0, svc = 0, svr = 0;
    for (int r = 0; r < g.Rows; ++r)
        for (int c = 0; c < g.Cols; ++c) {
            const double v = g.At(r, c);
            if (!std::isfinite(v)) continue;
            const double x = c - cc, y = r - rc;
            n += 1, sc += x, sr += y, scc += x * x, srr += y * y, scr += x * y;
            sv += v, svc += v * x, svr += v * y;
        }
    const auto det = [](double a, double b, double c, double d, double e, double f, double g,
                        double h, double i) {
        return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    };
    const double d = det(n, sc, sr, sc, scc, scr, sr, scr, srr);
    GridPlane p;
    if (n == 0) return p;
    if (!(std::abs(d) > 0)) {  // data on one node or one row: its mean only
        p.Mean = sv / n;
        return p;
    }
    p.Mean = det(sv, sc, sr, svc, scc, scr, svr, scr, srr) / d;
    p.PerCol = det(n, sv, sr, sc, svc, scr, sr, svr, srr) / d;
    p.PerRow = det(n, sc, sv, sc, scc, svc, sr, scr, svr) / d;
    return p;
}

void AddPlane(GridData& g, const GridPlane& p, double sign) {
    if (p.Mean == 0.0 && p.PerCol == 0.0 && p.PerRow == 0.0) return;
    const double rc = (g.Rows - 1) / 2.0, cc = (g.Cols - 1) / 2.0;
    for (int r = 0; r < g.Rows; ++r)
        for (int c = 0; c < g.Cols; ++c)
            g.At(r, c) += sign * (p.Mean + p.PerCol * (c - cc) + p.PerRow * (r - rc));
}

GridChange CompareGrids(const GridData& before, const GridData& after) {
    GridChange c;
    if (before.Values.size() != after.Values.size()) return c;
    double sum = 0.0;
    for (std::size_t i = 0; i < before.Values.size(); ++i) {
        const double d = before.Values[i] - after.Values[i];
        if (!std::isfinite(d)) continue;
        ++c.Nodes;
        sum += d * d;
        c.MaxAbs = std::max(c.MaxAbs, std::abs(d));
    }
    if (c.Nodes > 0) c.Rms = std::sqrt(sum / static_cast<double>(c.Nodes));
    return c;
}

}  // namespace kv
