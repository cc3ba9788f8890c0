// kelvorate-cli info: the survey settings, every acquisition and every line, as text or as JSON
// whose member names are the model's.
#include <algorithm>

#include "cli/CliCommands.h"
#include "common/JsonWriter.h"
#include "common/Text.h"
#include "common/TimeStamp.h"
#include "document/KelvorateDoc.h"

namespace kv {

namespace {

// Holds the per-acquisition figures that Summarise derives in one pass, for both the JSON and the
// text output. Enabled counts the records whose MagValid is set.
struct AcqSummary {
    std::size_t Enabled = 0;
    double MeanMag = 0.0;     // nT, enabled records
    double MeanFltMag = 0.0;  // nT, enabled records
    std::string First, Last;  // time stamps of the first and last record
};

// Formats a record's time as the FormatDateTime text of its seconds, then a dot, then its
// Milliseconds through FormatInt with 3. A CMagRecord can be passed because it converts to const
// CMagBase&.
std::string StampText(const CMagBase& r) {
    return FormatDateTime(r.TimeSeconds) + "." + FormatInt(r.Milliseconds, 3);
}

// Sums Mag and FltMag over valid records only and divides by their count. The means stay 0 when no
// record is valid, which avoids a division by zero. For example, valid values 50000 and 50010 plus
// one invalid record give Enabled 2 and MeanMag 50005. First and Last come from the first and last
// records whether or not they are valid, and stay empty for an acquisition with no records.
AcqSummary Summarise(const CMagAcq& acq) {
    AcqSummary s;
    double sum = 0.0, sumFlt = 0.0;
    for (const CMagRecord& r : acq.Records) {
        if (!r.MagValid) continue;
        ++s.Enabled;
        sum += r.Mag;
        sumFlt += r.FltMag;
    }
    if (s.Enabled > 0) {
        s.MeanMag = sum / static_cast<double>(s.Enabled);
        s.MeanFltMag = sumFlt / static_cast<double>(s.Enabled);
    }
    if (!acq.Records.empty()) {
        s.First = StampText(acq.Records.front());
        s.Last = StampText(acq.Records.back());
    }
    return s;
}

// Writes one JSON object holding the project path, a Survey object, an Acquisitions array and a
// Lines array, in that order. The BeginObject and BeginArray calls must pair with the EndObject
// and EndArray calls in the same nesting.
void WriteJson(const CKelvorateDoc& doc, const std::string& project, CliIo& io) {
    const CMagSurvey& sv = doc.Survey;
    JsonWriter j;
    j.BeginObject();
    j.Key("Project").Value(project);
    j.Key("Survey").BeginObject();
    j.Key("CutoffFrequency").Value(sv.CutoffFrequency);
    j.Key("BaseCorrectedOffset").Value(sv.BaseCorrectedOffset);
    j.Key("SurveySetting").Value(sv.SurveySetting);
    j.Key("CurrentAcq").Value(sv.CurrentAcq);
    j.Key("PlotType").Value(sv.PlotType);
    j.Key("RefLatitude").Value(sv.RefLatitude);
    j.Key("RefLongitude").Value(sv.RefLongitude);
    j.Key("BackgroundRemoved").Value(sv.BackgroundRemoved);
    j.Key("RemoveMedian").Value(sv.RemoveMedian);
    j.Key("SplitGapMinutes").Value(sv.SplitGapMinutes);
    // Only the number of heading-calibration readings is written, not the readings themselves.
    j.Key("HeadingCalRecords").Value(static_cast<long long>(sv.HeadingCalRecords.size()));
    j.EndObject();
    // The list of compensated acquisitions is fetched once. Each acquisition is then looked up in
    // it by name, so two acquisitions with the same name report the same flag.
    const std::vector<std::string> compensated = doc.CompensatedAcquisitions();
    j.Key("Acquisitions").BeginArray();
    for (const CMagAcq& acq : sv.Acquisitions) {
        const AcqSummary s = Summarise(acq);
        j.BeginObject();
        j.Key("Name").Value(acq.Name);
        j.Key("CsvFormat").Value(acq.CsvFormat);
        j.Key("SampleRate").Value(acq.SampleRate);
        j.Key("HasBase").Value(acq.HasBase);
        j.Key("BaseMode").Value(acq.BaseMode);
        j.Key("BaseSampleRate").Value(acq.BaseSampleRate);
        j.Key("LevelSource").Value(acq.LevelSource);
        j.Key("MedianReadSpace").Value(acq.MedianReadSpace);
        j.Key("MinReadSpace").Value(acq.MinReadSpace);
        j.Key("AutoLineMethod").Value(acq.AutoLineMethod);
        j.Key("AzimuthDiff").Value(acq.AzimuthDiff);
        j.Key("MinLineLength").Value(acq.MinLineLength);
        j.Key("RecordsDeleted").Value(acq.RecordsDeleted);
        // Records is the total count, including invalid records, while EnabledRecords counts only
        // the valid ones used for the means.
        j.Key("Records").Value(static_cast<long long>(acq.Records.size()));
        j.Key("EnabledRecords").Value(static_cast<long long>(s.Enabled));
        j.Key("MeanMag").Value(s.MeanMag);
        j.Key("MeanFltMag").Value(s.MeanFltMag);
        j.Key("FirstTime").Value(s.First);
        j.Key("LastTime").Value(s.Last);
        j.Key("HeadingCompensated")
            .Value(std::find(compensated.begin(), compensated.end(), acq.Name) !=
                   compensated.end());
        j.EndObject();
    }
    j.EndArray();
    j.Key("Lines").BeginArray();
    for (const SurveyLine& line : sv.Lines) {
        j.BeginObject();
        j.Key("Name").Value(line.Name);
        j.Key("AcqIndex").Value(line.AcqIndex);
        j.Key("StartIndex").Value(line.StartIndex);
        j.Key("EndIndex").Value(line.EndIndex);
        j.Key("Azimuth").Value(line.Azimuth);
        j.Key("Length").Value(line.Length);
        j.Key("MedianMag").Value(line.MedianMag);
        j.Key("MeanMag").Value(line.MeanMag);
        j.Key("EnabledCount").Value(line.EnabledCount);
        j.Key("LevelCorrection").Value(line.LevelCorrection);
        j.EndObject();
    }
    j.EndArray();
    j.EndObject();
    // The whole JSON text is built first and then written with a single trailing newline.
    io.Out << j.Text() << "\n";
}

// Writes one summary line for the project, one line per acquisition prefixed with its zero-based
// index, and one line per survey line indented by two spaces.
void WriteText(const CKelvorateDoc& doc, const std::string& project, CliIo& io) {
    const CMagSurvey& sv = doc.Survey;
    io.Out << "Project " << project << ": " << sv.Acquisitions.size() << " acquisition(s), "
           << sv.Lines.size() << " line(s); cutoff " << sv.CutoffFrequency << " Hz, background "
           << (sv.BackgroundRemoved ? "removed" : "not removed") << ", base offset "
           << sv.BaseCorrectedOffset << " nT, current acquisition " << sv.CurrentAcq << "\n";
    int index = 0;
    for (const CMagAcq& acq : sv.Acquisitions) {
        const AcqSummary s = Summarise(acq);
        // The layout is printed as its raw CsvFormat number here. Both the First and Last times
        // and the mean come from Summarise.
        io.Out << index++ << "  " << acq.Name << ": layout " << acq.CsvFormat << ", "
               << acq.Records.size() << " records (" << s.Enabled << " enabled), " << acq.SampleRate
               << " Hz, " << s.First << " to " << s.Last << ", base "
               << (acq.HasBase ? "yes" : "no") << ", BaseMode " << acq.BaseMode << ", LevelSource "
               << acq.LevelSource << ", mean " << FormatFixed(s.MeanMag, 2) << " nT\n";
    }
    for (const SurveyLine& line : sv.Lines) {
        io.Out << "  " << line.Name << ": acquisition " << line.AcqIndex << ", records "
               << line.StartIndex << "-" << line.EndIndex << ", azimuth "
               << FormatFixed(line.Azimuth, 1) << ", length " << FormatFixed(line.Length, 1)
               << " m, median " << FormatFixed(line.MedianMag, 2) << " nT, level correction "
               << FormatFixed(line.LevelCorrection, 2) << " nT\n";
    }
}

}  // namespace

// --acq is applied before any output is written, so CurrentAcq in the output reflects the
// selection. No SaveProject call is made, so the project file is not written.
int CmdInfo(const Words& words, CliIo& io) {
    const CliArgs args(words, {{"--json", 0}, {"--acq", 1}});
    if (args.Positional().size() != 1) FailUsage("info takes one project");
    const std::string project = args.Positional()[0];
    CKelvorateDoc doc;
    LoadProject(doc, project, false, io);
    SelectAcquisition(doc, args);
    if (args.Has("--json"))
        WriteJson(doc, project, io);
    else
        WriteText(doc, project, io);
    return kExitOk;
}

}  // namespace kv
