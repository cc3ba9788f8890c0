// Tolles-Lawson compensation: the platform's field from the fluxgate's direction cosines, fitted
// by ridge regression on the band-passed heading-calibration flight.
//
// Sources:
//  - Tolles, W. E. & Lawson, J. D. (1950), "Magnetic compensation of MAD equipped aircraft",
//    Airborne Instruments Laboratory Report 201-1: the permanent, induced and eddy-current terms.
//  - Leliak, P. (1961), "Identification and evaluation of magnetic-field sources of magnetic
//    airborne detector equipped aircraft", IRE Trans. Aerospace and Navigational Electronics 8:
//    the two redundant terms of the 18 and the figure of merit over the twelve manoeuvres.
//  - Han, Q. et al. (2017), "Aeromagnetic compensation algorithm robust to outliers of magnetic
//    sensor", and Gnadt, A. R. et al. (2022), "Signal enhancement for magnetic navigation
//    challenge problem" (the MagNav.jl practice): band-pass both sides of the system before the
//    fit, ridge regularisation of the ill-conditioned 18-term system.
//  - Hastie, Tibshirani & Friedman, The Elements of Statistical Learning (2009), sec. 7.10:
//    cross-validation; Roberts, D. R. et al. (2017), Ecography 40: blocked folds for time series.
//
// Notation: B the scalar reading (nT); H = (Hx, Hy, Hz) the fluxgate vector in the body frame,
// any unit; c_i = H_i / |H| the direction cosines; B0 = kTermFieldScaleNt. Terms, per reading:
//   permanent  c_i                              (3)
//   induced    B c_i c_j / B0, i <= j           (6; the 16-term set drops c_z c_z)
//   eddy       c_i d(B c_j)/dt / B0             (9; the 16-term set drops c_z d(B c_z)/dt)
// A the term matrix, a_k its row k; beta the coefficients (nT; eddy nT s); the interference of
// reading k is a_k . beta. BP the zero-phase band-pass. The fit solves
//   min || BP(B) - BP(A) beta ||^2 + lambda n || beta ||^2
// over the n readings of the fit, i.e. (G + lambda n I) beta = g with G = BP(A)^T BP(A) and
// g = BP(A)^T BP(B). lambda is dimensionless: a band-passed column of unit RMS would have
// diagonal n in G. The survey gets B - (a_k . beta - mean over the calibration of a . beta).
#include "processing/Compensation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <thread>

#include "common/HugePages.h"
#include "model/ArchiveStream.h"
#include "processing/CompensationStats.h"

namespace kv {

namespace {

// Coefficients per fitted reading at least: fewer leave the fit to the noise.
constexpr int kMinReadingsPerTerm = 20;
// Blocked cross-validation folds (contiguous in time, never random rows: neighbouring readings
// share the band-pass's memory, so random folds would leak).
constexpr int kFolds = 5;
// lambda candidates: 1e-10 to 1, every half decade. The upper end shrinks any coefficient whose
// column carries less than the scalar's own band-passed spread to nothing.
constexpr double kLambdaLowest = 1e-10;
constexpr int kLambdaSteps = 21;
constexpr double kLambdaStep = 3.1622776601683795;  // sqrt(10)
// The largest lambda whose cross-validated error is within 1 % of the best: the data cannot tell
// such models apart, and the smaller coefficients stay stable where the flight lacks a manoeuvre.
constexpr double kCvTolerance = 0.01;
// Above this condition number the normal matrix loses half of the double's digits: the
// coefficients then rest on the regularisation, which the report says.
constexpr double kIllConditioned = 1e8;

double LambdaCandidate(int k) {
    return kLambdaLowest * std::pow(kLambdaStep, k);
}

// Solves (G + lambda n I) beta = g; lambda = 0 takes the minimum-norm least-squares solution so a
// singular system still gives finite coefficients.
Eigen::VectorXd SolveRidge(const Eigen::MatrixXd& g, const Eigen::VectorXd& rhs, double lambda,
                           double n) {
    if (lambda > 0.0) {
        Eigen::MatrixXd a = g;
        a.diagonal().array() += lambda * n;
        return a.ldlt().solve(rhs);
    }
    return g.completeOrthogonalDecomposition().solve(rhs);
}

// Sum of squared residuals of rows with Gram matrix `fold` (terms and the scalar in the last
// row and column): y'y - 2 beta'X'y + beta'X'X beta.
double FoldError(const Eigen::MatrixXd& fold, const Eigen::VectorXd& beta) {
    const Eigen::Index p = beta.size();
    return fold(p, p) - 2.0 * beta.dot(fold.col(p).head(p)) +
           beta.dot(fold.topLeftCorner(p, p) * beta);
}

// Gram matrices of the fitted rows cut into kFolds contiguous folds.
std::vector<Eigen::MatrixXd> FoldGrams(const CompensationSystem& s, std::vector<double>& counts) {
    const Eigen::Index cols = s.Rows.cols();
    std::vector<Eigen::MatrixXd> grams(kFolds, Eigen::MatrixXd::Zero(cols, cols));
    counts.assign(kFolds, 0.0);
    const double total = static_cast<double>(s.FitRecords.size());
    Eigen::Index seen = 0;
    for (const auto& [first, last] : s.FitRows) {
        Eigen::Index row = first;
        while (row < last) {
            const int fold = std::min(kFolds - 1, static_cast<int>(seen * kFolds / total));
            const auto foldEnd = static_cast<Eigen::Index>(std::ceil((fold + 1) * total / kFolds));
            const Eigen::Index take =
                std::min(last - row, std::max<Eigen::Index>(1, foldEnd - seen));
            grams[fold].selfadjointView<Eigen::Lower>().rankUpdate(
                s.Rows.middleRows(row, take).transpose());
            counts[fold] += static_cast<double>(take);
            row += take;
            seen += take;
        }
    }
    for (Eigen::MatrixXd& g : grams) g = g.selfadjointView<Eigen::Lower>();
    return grams;
}

// The lambda of the smallest cross-validated error, or the largest one within kCvTolerance of it.
double CrossValidatedLambda(const std::vector<Eigen::MatrixXd>& grams,
                            const std::vector<double>& counts, const Eigen::MatrixXd& whole,
                            Eigen::Index p) {
    std::vector<double> errors(kLambdaSteps, 0.0);
    for (int k = 0; k < kLambdaSteps; ++k) {
        for (std::size_t f = 0; f < grams.size(); ++f) {
            if (counts[f] == 0.0) continue;
            const Eigen::MatrixXd train = whole - grams[f];
            const double n = std::accumulate(counts.begin(), counts.end(), 0.0) - counts[f];
            const Eigen::VectorXd beta =
                SolveRidge(train.topLeftCorner(p, p), train.col(p).head(p), LambdaCandidate(k), n);
            const double e = FoldError(grams[f], beta);
            errors[k] += std::isfinite(e) ? e : std::numeric_limits<double>::infinity();
        }
    }
    const double best = *std::min_element(errors.begin(), errors.end());
    int chosen = 0;
    for (int k = 0; k < kLambdaSteps; ++k)
        if (errors[k] <= best * (1.0 + kCvTolerance)) chosen = k;
    return LambdaCandidate(chosen);
}

// Condition number of the normal matrix and the variance-inflation factor of every term (the
// diagonal of the inverse correlation matrix of the band-passed terms).
void Diagnostics(const Eigen::MatrixXd& g, CompensationReport& report) {
    const Eigen::Index p = g.rows();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // Eigenvalues below this share of the largest are rounding noise of a singular matrix.
    constexpr double kSingularShare = 1e-15;
    Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> eig(g, Eigen::EigenvaluesOnly);
    const double top = eig.eigenvalues().maxCoeff();
    const double bottom = eig.eigenvalues().minCoeff();
    report.ConditionNumber = bottom > kSingularShare * top ? top / bottom : kInf;

    const Eigen::VectorXd scale = g.diagonal().cwiseSqrt();
    Eigen::MatrixXd r = g;
    for (Eigen::Index i = 0; i < p; ++i)
        for (Eigen::Index j = 0; j < p; ++j)
            r(i, j) = scale(i) > 0.0 && scale(j) > 0.0 ? g(i, j) / (scale(i) * scale(j)) : 0.0;
    Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> corr(r);
    const double corrTop = corr.eigenvalues().maxCoeff();
    report.Vif.assign(static_cast<std::size_t>(p), 0.0);
    for (Eigen::Index j = 0; j < p; ++j) {
        double v = 0.0;
        for (Eigen::Index k = 0; k < p; ++k) {
            const double e = corr.eigenvalues()(k);
            const double w = corr.eigenvectors()(j, k);
            if (w * w < kSingularShare) continue;
            v = e > kSingularShare * corrTop ? v + w * w / e : kInf;
            if (v == kInf) break;
        }
        report.Vif[static_cast<std::size_t>(j)] = scale(j) > 0.0 ? v : kInf;
    }
}

void FillBandPassedColumns(const std::vector<CMagRecord>& cal, CompensationSystem& s, int terms) {
    const Eigen::Index p = terms;
    Eigen::Index row = 0;
    s.MeanTerms = Eigen::VectorXd::Zero(p);
    for (const ReadingSection& sec : s.Sections) {
        const auto n = static_cast<Eigen::Index>(sec.Size());
        FillTermRows(cal, sec, terms, s.Rows.block(row, 0, n, p));
        for (Eigen::Index k = 0; k < n; ++k) s.Rows(row + k, p) = cal[sec.Begin + k].Mag;
        s.MeanTerms += s.Rows.block(row, 0, n, p).colwise().sum().transpose();
        row += n;
    }
    if (row > 0) s.MeanTerms /= static_cast<double>(row);
    // Columns are independent: both cores band-pass half of them each.
    const BandPassFilter filter(s.SampleRateHz, s.UsedBand.LowHz, s.UsedBand.HighHz);
    const auto work = [&](Eigen::Index from, Eigen::Index to) {
        std::vector<double> scratch;
        std::vector<double*> columns;
        Eigen::Index r = 0;
        for (const ReadingSection& sec : s.Sections) {
            columns.clear();
            for (Eigen::Index c = from; c < to; ++c) columns.push_back(s.Rows.col(c).data() + r);
            filter.ApplyColumns(columns.data(), columns.size(), sec.Size(), scratch);
            r += static_cast<Eigen::Index>(sec.Size());
        }
    };
    const Eigen::Index half = (p + 1) / 2;
    std::thread other(work, half, p + 1);
    work(0, half);
    other.join();
}

}  // namespace

bool IsCompensationTermSet(int terms) {
    return std::find(kCompensationTermSets.begin(), kCompensationTermSets.end(), terms) !=
           kCompensationTermSets.end();
}

std::vector<std::string> CompensationTermNames(int terms) {
    std::vector<std::string> names;
    const char axis[3] = {'x', 'y', 'z'};
    for (int i = 0; i < 3; ++i) names.push_back(std::string("perm_") + axis[i]);
    if (terms <= 3) return names;
    for (int i = 0; i < 3; ++i)
        for (int j = i; j < 3; ++j)
            if (!(terms == 16 && i == 2 && j == 2))
                names.push_back(std::string("ind_") + axis[i] + axis[j]);
    if (terms <= 9) return names;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (!(terms == 16 && i == 2 && j == 2))
                names.push_back(std::string("edd_") + axis[i] + "_d" + axis[j]);
    return names;
}

bool HasFluxgate(const std::vector<CMagRecord>& records) {
    return std::any_of(records.begin(), records.end(), HasFluxgateVector);
}

std::string BuildCompensationSystem(const std::vector<CMagRecord>& cal,
                                    const CompensationOptions& options, CompensationSystem& s) {
    if (!IsCompensationTermSet(options.Terms))
        return "The term set must be 3, 9, 16 or 18, not " + std::to_string(options.Terms) + ".";
    if (!(options.BandLowHz > 0.0) || !(options.BandHighHz > options.BandLowHz))
        return "The pass band needs 0 < low < high (Hz).";
    if (cal.empty())
        return "The project holds no heading-calibration flight: import one first "
               "(\"Import Heading Cal File...\").";
    if (!HasFluxgate(cal))
        return "The heading-calibration readings carry no fluxgate values (CompassX, CompassY, "
               "CompassZ): compensation needs a log with the three-axis compass.";
    s = CompensationSystem();
    s.Sections = SplitReadingSections(cal, DisabledReadings::Excluded, s.SampleRateHz);
    s.UsedBand = UsableBand(s.SampleRateHz, options.BandLowHz, options.BandHighHz);
    if (s.UsedBand.Scaled)
        s.Warnings.push_back("The pass band was scaled to " + FormatHz(s.UsedBand.LowHz) + "-" +
                             FormatHz(s.UsedBand.HighHz) + " Hz to suit the sample rate of " +
                             FormatHz(s.SampleRateHz) + " Hz.");
    if (!BandPassFilter(s.SampleRateHz, s.UsedBand.LowHz, s.UsedBand.HighHz).Ok())
        return "The pass band cannot be designed for the calibration flight's sample rate.";

    const std::size_t trim = SettlingReadings(s.SampleRateHz, s.UsedBand.LowHz);
    Eigen::Index rows = 0;
    for (const ReadingSection& sec : s.Sections) {
        const auto n = static_cast<Eigen::Index>(sec.Size());
        if (sec.Size() > 2 * trim) {
            s.FitRows.emplace_back(rows + static_cast<Eigen::Index>(trim),
                                   rows + n - static_cast<Eigen::Index>(trim));
            for (std::size_t k = sec.Begin + trim; k < sec.End - trim; ++k)
                s.FitRecords.push_back(k);
        }
        rows += n;
    }
    const std::size_t needed = static_cast<std::size_t>(kMinReadingsPerTerm * options.Terms);
    if (s.FitRecords.size() < needed)
        return "The heading-calibration flight is too short for " + std::to_string(options.Terms) +
               " terms: " + std::to_string(s.FitRecords.size()) +
               " continuous readings remain after the band-pass settling is trimmed from each "
               "end (" +
               std::to_string(needed) + " needed).";
    s.Rows.resize(rows, options.Terms + 1);
    // Hundreds of megabytes for a long flight: huge pages save most of the page faults.
    AdviseHugePages(s.Rows.data(), static_cast<std::size_t>(s.Rows.size()) * sizeof(double));
    FillBandPassedColumns(cal, s, options.Terms);
    return {};
}

std::string FitCompensation(const std::vector<CMagRecord>& cal, const CompensationOptions& options,
                            CompensationReport& report, const ProgressFn& progress) {
    report = CompensationReport();
    if (!Report(progress, 0.0)) return kCompensationCancelled;
    CompensationSystem s;
    std::string error = BuildCompensationSystem(cal, options, s);
    if (!error.empty()) return error;
    if (!Report(progress, 0.6)) return kCompensationCancelled;

    const Eigen::Index p = options.Terms;
    std::vector<double> counts;
    const std::vector<Eigen::MatrixXd> grams = FoldGrams(s, counts);
    Eigen::MatrixXd whole = Eigen::MatrixXd::Zero(p + 1, p + 1);
    for (const Eigen::MatrixXd& g : grams) whole += g;
    const double n = static_cast<double>(s.FitRecords.size());

    report.LambdaFromCrossValidation = options.Lambda < 0.0;
    report.Lambda = report.LambdaFromCrossValidation ? CrossValidatedLambda(grams, counts, whole, p)
                                                     : options.Lambda;
    if (!Report(progress, 0.8)) return kCompensationCancelled;
    const Eigen::VectorXd beta =
        SolveRidge(whole.topLeftCorner(p, p), whole.col(p).head(p), report.Lambda, n);
    if (!beta.allFinite())
        return "The compensation fit gave no finite solution; try a larger lambda.";

    report.Model.Terms = options.Terms;
    report.Model.Coefficients.assign(beta.data(), beta.data() + p);
    report.Model.MeanInterferenceNt = s.MeanTerms.dot(beta);
    report.BandLowHz = s.UsedBand.LowHz;
    report.BandHighHz = s.UsedBand.HighHz;
    report.FitReadings = static_cast<int>(s.FitRecords.size());
    Diagnostics(whole.topLeftCorner(p, p), report);
    report.Warnings = s.Warnings;
    // The 9 and 18 term sets hold the redundant terms by design and always need the ridge.
    const bool redundantByDesign = options.Terms == 9 || options.Terms == 18;
    if (report.ConditionNumber > kIllConditioned && !redundantByDesign)
        report.Warnings.push_back("The normal matrix is ill-conditioned (condition number " +
                                  FormatScientific(report.ConditionNumber) +
                                  "): the coefficients rest on the regularisation.");
    CalibrationFigures(cal, s, beta, report);
    Report(progress, 1.0);
    return {};
}

}  // namespace kv
