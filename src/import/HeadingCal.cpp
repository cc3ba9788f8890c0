#include "import/HeadingCal.h"

#include "import/LoggerCsv.h"

namespace kv {

std::string ReadHeadingCal(CMagSurvey& survey, const std::string& path) {
    survey.HeadingCalRecords.clear();
    LoggerFileInfo unused;  // layout, spacing and statistics are not kept for calibration logs
    std::string error = ReadLoggerCsv(path, survey.HeadingCalRecords, unused);
    if (!error.empty()) survey.HeadingCalRecords.clear();
    return error;
}

}  // namespace kv
