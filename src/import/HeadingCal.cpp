/*
 * Reads one logger log into the survey's HeadingCalRecords through ReadLoggerCsv, leaving the list
 * empty on error and passing dropped-row warnings to an optional list.
 */
#include "import/HeadingCal.h"

#include "import/LoggerCsv.h"

namespace kv {

std::string ReadHeadingCal(CMagSurvey& survey, const std::string& path,
                           std::vector<std::string>* warnings) {
    survey.HeadingCalRecords.clear();
    LoggerFileInfo info;  // layout, spacing and statistics are not kept for calibration logs
    std::string error = ReadLoggerCsv(path, survey.HeadingCalRecords, info);
    if (!error.empty()) {
        // Cleared again so that records the reader appended before failing are not kept.
        survey.HeadingCalRecords.clear();
        return error;
    }
    if (std::string dropped = LoggerDropWarning(path, info); warnings && !dropped.empty())
        warnings->push_back(std::move(dropped));
    return {};
}

}  // namespace kv
