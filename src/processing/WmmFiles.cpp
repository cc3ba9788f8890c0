/*
 * Works out the decimal year at which the model is evaluated and the coefficient file that covers
 * a date, then loads that file from a folder and reports any failure as text.
 */
#include "processing/WmmFiles.h"

#include <algorithm>
#include <boost/filesystem.hpp>

namespace kv {

double ModelEvaluationDate(double decimalYear) {
    return std::max(decimalYear, kFirstModelEpoch);
}

std::string CoefficientFileForYear(double decimalYear) {
    return decimalYear < kSecondModelEpoch ? "WMM2020.COF" : "WMM2025.COF";
}

std::string LoadCoefficientFile(const std::string& coefficientDir, const std::string& name,
                                WmmModel& model) {
    const std::string path = (boost::filesystem::path(coefficientDir) / name).string();
    boost::system::error_code ec;
    if (!boost::filesystem::is_regular_file(path, ec))
        return "World Magnetic Model coefficient file not found: " + path;
    WmmReadResult read = ReadWmmCoefficients(path);
    if (!read.Error.empty()) return "World Magnetic Model coefficients unreadable: " + read.Error;
    // The caller's model is replaced only after both checks pass; on any error it is left
    // untouched.
    model = std::move(read.Model);
    return {};
}

}  // namespace kv
