// Heading and manoeuvre compensation of the total field: the Tolles-Lawson model of the
// platform's own field, fitted on the heading-calibration flight and removed from the survey.
// Method, notation and sources are at the top of Compensation.cpp.
#pragma once

#include <Eigen/Dense>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "common/Progress.h"
#include "model/MagAcq.h"
#include "processing/CompensationTerms.h"

namespace kv {

// The term sets: permanent (3), plus induced (9), the classical set without the two terms that
// the unit length of the direction cosines makes redundant (16), and all of them (18).
inline constexpr std::array<int, 4> kCompensationTermSets{3, 9, 16, 18};
inline constexpr int kMaxCompensationTerms = 18;
bool IsCompensationTermSet(int terms);
// Short names of the terms of a set, in coefficient order ("perm_x", "ind_xy", "edd_x_dz", ...).
std::vector<std::string> CompensationTermNames(int terms);

struct CompensationOptions {
    int Terms = 18;
    double BandLowHz = 0.1;   // pass band of the fit; scaled down together when the sample rate
    double BandHighHz = 0.9;  // cannot hold the upper edge
    double Lambda = -1.0;     // ridge parameter (dimensionless, see the .cpp); negative: chosen
                              // by blocked cross-validation
};

// What is applied to the survey.
struct CompensationModel {
    int Terms = 0;
    std::vector<double> Coefficients;  // nT (eddy terms nT s), in CompensationTermNames order
    double MeanInterferenceNt = 0.0;   // of the unfiltered model over the calibration flight
};

// Readings of one heading of the calibration box.
struct HeadingFigures {
    double HeadingDeg = 0.0;  // centre of the heading, clockwise from north
    int Readings = 0;
    double RmsBeforeNt = 0.0;  // band-passed scalar
    double RmsAfterNt = 0.0;   // band-passed scalar minus band-passed model
};

struct CompensationReport {
    CompensationModel Model;
    double Lambda = 0.0;
    bool LambdaFromCrossValidation = false;
    double BandLowHz = 0.0;  // the band actually used
    double BandHighHz = 0.0;
    int FitReadings = 0;                   // readings in the fit (after trimming section ends)
    double ConditionNumber = 0.0;          // of the normal matrix; +inf when singular
    std::vector<double> Vif;               // variance-inflation factor per term; +inf when aliased
    double StdBeforeNt = 0.0;              // band-passed scalar on the calibration flight
    double StdAfterNt = 0.0;               // ... after compensation
    double ImprovementRatio = 0.0;         // StdBeforeNt / StdAfterNt
    double FigureOfMeritNt = 0.0;          // sum over manoeuvres of the peak-to-peak of the
                                           // band-passed modelled interference
    double FigureOfMeritResidualNt = 0.0;  // ... of what is left after compensation
    int Manoeuvres = 0;                    // of the twelve (3 kinds x 4 headings) flown
    std::vector<HeadingFigures> Headings;  // the four headings of the box, those flown
    std::vector<std::string> Warnings;
};

// The band-passed system of the fit: one row per reading of the calibration sections, one column
// per term and a last column with the scalar reading; only the rows of FitRows (ranges [first,
// second) of rows, section ends trimmed) take part in the fit.
struct CompensationSystem {
    Eigen::MatrixXd Rows;
    std::vector<ReadingSection> Sections;  // record ranges, their rows one after another
    std::vector<std::pair<Eigen::Index, Eigen::Index>> FitRows;
    std::vector<std::size_t> FitRecords;  // the record index of every fitted row, in order
    Eigen::VectorXd MeanTerms;            // unfiltered, over all rows
    Band UsedBand;
    double SampleRateHz = 0.0;
    std::vector<std::string> Warnings;
};
std::string BuildCompensationSystem(const std::vector<CMagRecord>& calibration,
                                    const CompensationOptions& options, CompensationSystem& system);

// Fits the model on the calibration readings. Error text (empty on success): no readings, no
// fluxgate values, or too few usable readings for the term set. The progress may cancel
// (error kCompensationCancelled).
inline constexpr const char* kCompensationCancelled = "Compensation was cancelled.";
std::string FitCompensation(const std::vector<CMagRecord>& calibration,
                            const CompensationOptions& options, CompensationReport& report,
                            const ProgressFn& progress = {});

// True when any reading carries a fluxgate vector.
bool HasFluxgate(const std::vector<CMagRecord>& records);

// The unfiltered modelled interference of every reading minus the calibration mean, nT
// (0 where a reading has no fluxgate vector).
std::vector<double> CompensationInterference(const std::vector<CMagRecord>& records,
                                             const CompensationModel& model);

// Mag -= interference for every reading.
void ApplyCompensation(CMagAcq& acq, const CompensationModel& model);

// Spread of the band-passed total field of survey readings before and after removing the
// interference (enabled readings, section ends trimmed), summed over acquisitions.
struct BandPassedSpread {
    double SumSquaresBefore = 0.0;  // nT^2
    double SumSquaresAfter = 0.0;   // nT^2
    long long Readings = 0;
    double Ratio() const;  // RMS before / RMS after; 0 without readings
};
void AddBandPassedSpread(const std::vector<CMagRecord>& records,
                         const std::vector<double>& interference, const CompensationReport& report,
                         BandPassedSpread& spread);

}  // namespace kv
