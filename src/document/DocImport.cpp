// Import commands of the document: flight logs, base-station files and heading calibration.
#include <algorithm>
#include <list>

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

bool HasAcqNamed(const std::list<CMagAcq>& acquisitions, const std::string& name) {
    return std::any_of(acquisitions.begin(), acquisitions.end(),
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
void AppendImported(std::list<CMagAcq>& acquisitions, CMagAcq& imported) {
    RecordArray records = std::move(imported.Records);
    imported.Records.clear();
    CMagAcq copy(imported);
    copy.Records = std::move(records);
    acquisitions.push_back(std::move(copy));
}

}  // namespace

std::vector<std::string> CKelvorateDoc::ImportCsvFiles(const std::vector<std::string>& paths,
                                                       const ProgressFn& progress) {
    std::vector<std::string> messages;
    ImportWarnings.clear();
    if (paths.empty()) return messages;  // a cancelled dialog ends the command
    // New acquisitions wait here until every file is read: a cancel leaves the survey untouched.
    std::list<CMagAcq> arrived;
    bool anyRead = false;
    CMagAcq imported;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (!Report(progress, static_cast<double>(i) / static_cast<double>(paths.size())))
            return {};
        const std::string& path = paths[i];
        const double count = static_cast<double>(paths.size());
        const std::string error =
            ImportLoggerCsv(imported, Survey.CutoffFrequency, path, ApplyLowPass, &ImportWarnings,
                            SubProgress(progress, static_cast<double>(i) / count,
                                        static_cast<double>(i + 1) / count));
        if (error == kLoggerReadCancelled) return {};
        if (!error.empty()) {
            // Of several logs the user must learn which one was refused.
            messages.push_back(error.find(path) == std::string::npos ? error + "\n" + path : error);
            continue;
        }
        if (imported.Records.empty()) continue;
        anyRead = true;
        if (!HasAcqNamed(Survey.Acquisitions, imported.Name) &&
            !HasAcqNamed(arrived, imported.Name))
            AppendImported(arrived, imported);
        else
            ImportWarnings.push_back(path + ": not imported; the survey already holds an " +
                                     "acquisition named \"" + imported.Name + "\".");
    }
    if (!Report(progress, 1.0)) return {};

    const bool added = !arrived.empty();
    Survey.Acquisitions.splice(Survey.Acquisitions.end(), arrived);
    if (anyRead) Survey.CurrentAcq = static_cast<int>(Survey.Acquisitions.size()) - 1;
    UpdateLocalXY(Survey, kReferenceCornerMarker, kReferenceCornerMarker);
    Survey.Acquisitions.sort(StartsEarlier);  // std::list::sort is stable
    ++Survey.PositionGeneration;              // list positions may have moved
    // Lines keep pointing at their acquisitions; only the list positions moved.
    for (SurveyLine& line : Survey.Lines)
        if (line.Acquisition) line.AcqIndex = Survey.IndexOf(line.Acquisition);
    // Lines kept when the acquisitions were emptied find their acquisition again.
    ResolveLineAcquisitions(Survey);
    const bool plotChanged = Survey.PlotType != kCurrentAcqMap;
    Survey.PlotType = kCurrentAcqMap;
    if (added || anyRead)
        MarkChanged(kChangeData | kChangeAcqList | (plotChanged ? kChangeDisplay : 0u));
    else if (plotChanged)
        MarkChanged(kChangeDisplay);
    NotifyToolbar();
    NotifyRedraw();
    return messages;
}

std::vector<std::string> CKelvorateDoc::ImportBaseFiles(const std::vector<std::string>& paths,
                                                        const std::function<bool()>& askUseBackup,
                                                        const ProgressFn& progress) {
    std::vector<std::string> messages;
    ImportWarnings.clear();
    if (paths.empty()) return messages;
    // The readings are only attached once every file is read, so a cancel changes nothing.
    std::vector<std::vector<CMagBase>> files;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (!Report(progress, static_cast<double>(i) / static_cast<double>(paths.size())))
            return {};
        const std::string& path = paths[i];
        BaseFile file = ReadBaseFile(path);
        if (!file.Error.empty()) {
            messages.push_back(file.Error);
            continue;
        }
        ImportWarnings.insert(ImportWarnings.end(), file.Warnings.begin(), file.Warnings.end());
        BaseReadings& data = file.Data;
        if (data.Backups.size() == data.Readings.size()) {
            const bool useBackup = askUseBackup && askUseBackup();
            if (std::string w = useBackup ? UseBackupSensor(data, path) : ""; !w.empty())
                ImportWarnings.push_back(std::move(w));
        }
        if (!data.Readings.empty()) files.push_back(std::move(data.Readings));
    }
    if (!Report(progress, 1.0)) return {};
    if (!files.empty()) {
        std::stable_sort(files.begin(), files.end(),
                         [](const std::vector<CMagBase>& a, const std::vector<CMagBase>& b) {
                             return TimeLess(a.front(), b.front());
                         });
        // Acquisitions outside every file's time range lose their base flag even then.
        if (!AttachBaseData(Survey, files))
            messages.push_back("No Base Data Imported, Please Check Base File Time Range!");
    }
    const bool flagCleared = ResetByBaseFlag;
    ResetByBaseFlag = false;
    if (!files.empty() || flagCleared) MarkChanged(kChangeData);
    if (HasAcquisitions()) NotifyRedraw();
    return messages;
}

std::vector<std::string> CKelvorateDoc::ImportHeadingCal(const std::string& path) {
    const bool hadReadings = !Survey.HeadingCalRecords.empty();
    Survey.HeadingCalRecords.clear();
    ImportWarnings.clear();
    std::string error =
        path.empty() ? std::string() : ReadHeadingCal(Survey, path, &ImportWarnings);
    if (hadReadings || !Survey.HeadingCalRecords.empty()) MarkChanged(kChangeData);
    if (error.empty()) return {};
    return {std::move(error)};
}

}  // namespace kv
