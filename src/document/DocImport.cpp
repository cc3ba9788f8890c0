// Import commands of the document: flight logs, base-station files and heading calibration.
#include <algorithm>

#include "common/Text.h"
#include "common/TimeStamp.h"
#include "document/KelvorateDoc.h"
#include "import/BaseStation.h"
#include "import/HeadingCal.h"
#include "import/LoggerCsv.h"
#include "model/LocalFrame.h"
#include "processing/LowPass.h"

namespace kv {

namespace {

constexpr double kReferenceCorner = 999.0;  // UpdateLocalXY origin meaning "the survey's corner"

bool HasAcqNamed(const CMagSurvey& survey, const std::string& name) {
    return std::any_of(survey.Acquisitions.begin(), survey.Acquisitions.end(),
                       [&](const CMagAcq& a) { return EqualsNoCase(a.Name, name); });
}

// Earlier first record first; an acquisition without records is never earlier than another.
bool StartsEarlier(const CMagAcq& a, const CMagAcq& b) {
    if (a.Records.empty()) return false;
    if (b.Records.empty()) return true;
    return TimeLess(a.Records.front(), b.Records.front());
}

// Appends the imported acquisition. Its records are moved rather than copied (the next import
// replaces them anyway), which keeps the peak memory of a large log to one record array.
void AppendImported(CMagSurvey& survey, CMagAcq& imported) {
    std::vector<CMagRecord> records = std::move(imported.Records);
    imported.Records.clear();
    CMagAcq copy(imported);
    copy.Records = std::move(records);
    survey.Acquisitions.push_back(std::move(copy));
}

}  // namespace

std::vector<std::string> CKelvorateDoc::ImportCsvFiles(const std::vector<std::string>& paths) {
    std::vector<std::string> messages;
    ImportWarnings.clear();
    if (paths.empty()) return messages;  // a cancelled dialog ends the command
    CMagAcq imported;
    for (const std::string& path : paths) {
        const std::string error = ImportLoggerCsv(imported, Survey.CutoffFrequency, path,
                                                  ApplyLowPass, &ImportWarnings);
        if (!error.empty()) {
            messages.push_back(error);
            continue;
        }
        if (imported.Records.empty()) continue;
        if (!HasAcqNamed(Survey, imported.Name))
            AppendImported(Survey, imported);
        else
            ImportWarnings.push_back(path + ": not imported; the survey already holds an " +
                                     "acquisition named \"" + imported.Name + "\".");
        Survey.CurrentAcq = static_cast<int>(Survey.Acquisitions.size()) - 1;
    }
    UpdateLocalXY(Survey, kReferenceCorner, kReferenceCorner);
    Survey.Acquisitions.sort(StartsEarlier);  // std::list::sort is stable
    ++Survey.PositionGeneration;              // list positions may have moved
    // Lines keep pointing at their acquisitions; only the list positions moved.
    for (SurveyLine& line : Survey.Lines)
        if (line.Acquisition) line.AcqIndex = Survey.IndexOf(line.Acquisition);
    Survey.PlotType = 0;
    NotifyToolbar();
    NotifyRedraw();
    return messages;
}

std::vector<std::string> CKelvorateDoc::ImportBaseFiles(const std::vector<std::string>& paths,
                                                        const std::function<bool()>& askUseBackup) {
    std::vector<std::string> messages;
    ImportWarnings.clear();
    if (paths.empty()) return messages;
    std::vector<std::vector<CMagBase>> files;
    for (const std::string& path : paths) {
        BaseFile file = ReadBaseFile(path);
        if (!file.Error.empty()) {
            messages.push_back(file.Error);
            continue;
        }
        ImportWarnings.insert(ImportWarnings.end(), file.Warnings.begin(), file.Warnings.end());
        BaseReadings& data = file.Data;
        if (data.Backups.size() == data.Readings.size()) {
            const bool useBackup = askUseBackup && askUseBackup();
            if (useBackup)
                for (std::size_t i = 0; i < data.Readings.size(); ++i)
                    data.Readings[i].Mag = data.Backups[i];
        }
        if (!data.Readings.empty()) files.push_back(std::move(data.Readings));
    }
    if (!files.empty()) {
        std::stable_sort(files.begin(), files.end(),
                         [](const std::vector<CMagBase>& a, const std::vector<CMagBase>& b) {
                             return TimeLess(a.front(), b.front());
                         });
        if (!AttachBaseData(Survey, files))
            messages.push_back("No Base Data Imported, Please Check Base File Time Range!");
    }
    ResetByBaseFlag = false;
    if (HasAcquisitions()) NotifyRedraw();
    return messages;
}

std::vector<std::string> CKelvorateDoc::ImportHeadingCal(const std::string& path) {
    Survey.HeadingCalRecords.clear();
    if (path.empty()) return {};
    const std::string error = ReadHeadingCal(Survey, path);
    if (error.empty()) return {};
    return {error};
}

}  // namespace kv
