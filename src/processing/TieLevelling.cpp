// Tie-line levelling by least squares on the crossover mis-ties.
//
// Method: the per-track correction models of GMT's `x2sys_solve` (Wessel 2010, "Tools for
// analyzing intersecting tracks: The x2sys package", Computers & Geosciences 36, 348-354):
// constant (c), drift with distance (d) and drift with time (t), each track with at most as many
// unknowns as it has crossings, and the constants of each cluster of connected tracks summing to
// zero. x2sys_solve's corrections are subtracted from the data; ours are added, so ours are its
// coefficients with the opposite sign.
//
// Notation: e_k = m_k + f_A(k) - f_B(k) is the corrected mis-tie of crossover k, m_k the mis-tie,
// f_L = sum_r x_{L,r} g_r the model of line L with basis g_0 = 1, g_1 = d or t. The normal
// equations of min sum e_k^2 are assembled sparse and solved by LDL^T (Eigen). The zero-sum
// constraint is met by fixing one constant per cluster at 0 and shifting the cluster's constants
// by their mean afterwards: a common shift of a cluster's constants leaves every e_k unchanged,
// so this gives the same solution as the Lagrange multipliers of x2sys_solve.
#include "processing/TieLevelling.h"

#include <Eigen/Sparse>
#include <Eigen/SparseCholesky>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace kv {

namespace {

// A pivot of the factorised normal matrix below this fraction of the largest one means that
// the crossings leave some unknown undetermined (e.g. all of a line's crossings at one place);
// well-posed systems scaled to 0..1 keep their pivots many orders above it.
constexpr double kSingularPivot = 1e-12;

int Find(std::vector<int>& parent, int i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
}

double DriftVariable(TieModel model, const Crossover& x, bool lineIsA) {
    if (model == TieModel::Distance) return lineIsA ? x.DistA : x.DistB;
    if (model == TieModel::Time) return lineIsA ? x.ElapsedA : x.ElapsedB;
    return 0.0;
}

}  // namespace

bool ParseTieModel(char letter, TieModel& model) {
    switch (letter) {
        case 'c':
            model = TieModel::Constant;
            return true;
        case 'd':
            model = TieModel::Distance;
            return true;
        case 't':
            model = TieModel::Time;
            return true;
        default:
            return false;
    }
}

int TieModelUnknowns(TieModel model) {
    return model == TieModel::Constant ? 1 : 2;
}

MistieStats ComputeMistieStats(const std::vector<double>& misties) {
    MistieStats s;
    s.Count = static_cast<int>(misties.size());
    if (misties.empty()) return s;
    double sum = 0.0, sumSq = 0.0;
    for (double m : misties) {
        sum += m;
        sumSq += m * m;
    }
    const double n = static_cast<double>(misties.size());
    s.Mean = sum / n;
    s.Rms = std::sqrt(sumSq / n);
    if (misties.size() > 1) {
        double dev = 0.0;
        for (double m : misties) dev += (m - s.Mean) * (m - s.Mean);
        s.Std = std::sqrt(dev / (n - 1.0));
    }
    return s;
}

double TieCorrectionAt(const TieLineCorrection& line, TieModel model, const Crossover& x,
                       bool lineIsA) {
    double f = line.Coefficients.empty() ? 0.0 : line.Coefficients[0];
    if (line.Coefficients.size() > 1) f += line.Coefficients[1] * DriftVariable(model, x, lineIsA);
    return f;
}

TieLevelResult SolveTieLevelling(const std::vector<Crossover>& crossings, int lineCount,
                                 TieModel model) {
    TieLevelResult result;
    result.Model = model;
    const int unknownsPerLine = TieModelUnknowns(model);
    result.Lines.resize(std::max(lineCount, 0));
    for (int l = 0; l < lineCount; ++l) {
        result.Lines[l].Line = l;
        result.Lines[l].Coefficients.assign(unknownsPerLine, 0.0);
    }
    for (const Crossover& x : crossings) {
        if (x.LineA < 0 || x.LineB < 0 || x.LineA >= lineCount || x.LineB >= lineCount ||
            x.LineA == x.LineB) {
            result.Error = "A crossover names a line that is not in the survey.";
            return result;
        }
    }
    if (crossings.empty()) {
        result.Error = "No two lines cross: there is nothing to level against.";
        return result;
    }

    // Unknowns per line and clusters of lines joined by crossings.
    std::vector<int> parent(lineCount);
    std::iota(parent.begin(), parent.end(), 0);
    for (const Crossover& x : crossings) {
        ++result.Lines[x.LineA].Crossings;
        ++result.Lines[x.LineB].Crossings;
        parent[Find(parent, x.LineA)] = Find(parent, x.LineB);
    }
    std::vector<int> unknowns(lineCount), firstColumn(lineCount, -1), anchorOf(lineCount, -1);
    int columns = 0;
    for (int l = 0; l < lineCount; ++l) {
        unknowns[l] = std::min(result.Lines[l].Crossings, unknownsPerLine);
        if (unknowns[l] == 0) continue;
        const int root = Find(parent, l);
        // The first line of each cluster keeps its constant at 0 while solving.
        if (anchorOf[root] < 0) {
            anchorOf[root] = l;
            ++result.Clusters;
        }
        firstColumn[l] = columns - (anchorOf[root] == l ? 1 : 0);
        columns += unknowns[l] - (anchorOf[root] == l ? 1 : 0);
    }

    // Drift variables scaled to about 0..1 for a well-conditioned system.
    double lo = 0.0, hi = 0.0;
    if (unknownsPerLine > 1) {
        lo = hi = DriftVariable(model, crossings.front(), true);
        for (const Crossover& x : crossings)
            for (bool a : {true, false}) {
                lo = std::min(lo, DriftVariable(model, x, a));
                hi = std::max(hi, DriftVariable(model, x, a));
            }
    }
    const double scale = hi > lo ? hi - lo : 1.0;

    std::vector<double> solution(columns, 0.0);
    if (columns > 0) {
        std::vector<Eigen::Triplet<double>> triplets;
        triplets.reserve(crossings.size() * 16);
        Eigen::VectorXd rhs = Eigen::VectorXd::Zero(columns);
        int cols[4];
        double coef[4];
        for (const Crossover& x : crossings) {
            int n = 0;
            for (bool a : {true, false}) {
                const int l = a ? x.LineA : x.LineB;
                const double sign = a ? 1.0 : -1.0;
                for (int r = 0; r < unknowns[l]; ++r) {
                    const int c = firstColumn[l] + r;
                    if (c < firstColumn[l] + (anchorOf[Find(parent, l)] == l ? 1 : 0)) continue;
                    cols[n] = c;
                    coef[n++] = sign * (r == 0 ? 1.0 : DriftVariable(model, x, a) / scale);
                }
            }
            for (int p = 0; p < n; ++p) {
                rhs[cols[p]] -= coef[p] * x.Mistie();
                for (int q = 0; q < n; ++q)
                    triplets.emplace_back(cols[p], cols[q], coef[p] * coef[q]);
            }
        }
        Eigen::SparseMatrix<double> normal(columns, columns);
        normal.setFromTriplets(triplets.begin(), triplets.end());
        Eigen::SimplicialLDLT<Eigen::SparseMatrix<double>> ldlt(normal);
        const Eigen::VectorXd d =
            ldlt.info() == Eigen::Success ? ldlt.vectorD() : Eigen::VectorXd::Zero(1);
        if (ldlt.info() != Eigen::Success ||
            d.minCoeff() <= kSingularPivot * std::max(d.cwiseAbs().maxCoeff(), 1e-300)) {
            result.Error =
                "The crossovers do not determine every line's correction (a line's crossings "
                "leave its drift undetermined); try the constant model.";
            return result;
        }
        const Eigen::VectorXd x = ldlt.solve(rhs);
        if (!x.allFinite()) {
            result.Error = "The tie-line solution is not finite.";
            return result;
        }
        solution.assign(x.data(), x.data() + columns);
    }

    // Coefficients, with each cluster's constants shifted to a zero sum.
    std::vector<double> clusterSum(lineCount, 0.0);
    std::vector<int> clusterCount(lineCount, 0);
    for (int l = 0; l < lineCount; ++l) {
        if (unknowns[l] == 0) continue;
        const bool anchor = anchorOf[Find(parent, l)] == l;
        std::vector<double>& c = result.Lines[l].Coefficients;
        for (int r = anchor ? 1 : 0; r < unknowns[l]; ++r)
            c[r] = solution[firstColumn[l] + r] / (r == 0 ? 1.0 : scale);
        clusterSum[Find(parent, l)] += c[0];
        ++clusterCount[Find(parent, l)];
    }
    for (int l = 0; l < lineCount; ++l) {
        if (unknowns[l] == 0) continue;
        const int root = Find(parent, l);
        result.Lines[l].Coefficients[0] -= clusterSum[root] / clusterCount[root];
    }

    // Statistics before and after, survey-wide and per line.
    std::vector<double> before, after;
    std::vector<double> lineSqBefore(lineCount, 0.0), lineSqAfter(lineCount, 0.0);
    for (const Crossover& x : crossings) {
        const double m = x.Mistie();
        const double e = m + TieCorrectionAt(result.Lines[x.LineA], model, x, true) -
                         TieCorrectionAt(result.Lines[x.LineB], model, x, false);
        before.push_back(m);
        after.push_back(e);
        for (int l : {x.LineA, x.LineB}) {
            lineSqBefore[l] += m * m;
            lineSqAfter[l] += e * e;
        }
    }
    result.Before = ComputeMistieStats(before);
    result.After = ComputeMistieStats(after);
    for (int l = 0; l < lineCount; ++l) {
        const int n = result.Lines[l].Crossings;
        if (n == 0) continue;
        result.Lines[l].RmsBefore = std::sqrt(lineSqBefore[l] / n);
        result.Lines[l].RmsAfter = std::sqrt(lineSqAfter[l] / n);
    }
    return result;
}

}  // namespace kv
