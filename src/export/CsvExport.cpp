/*
 * Writes magnetometer readings as CSV with one fixed header, either for the whole survey as a time
 * series or for one acquisition's record array. ExportRow builds each row from a record and its
 * stored GGA/RMC sentence pair. ExportValue picks the value of the Mag column from the
 * acquisition's LevelSource, BaseMode and level correction. Both writers go through
 * WriteFileAtomically and skip readings whose MagValid is false. Rows stop once the output reports
 * it is no longer Ok.
 */
#include "export/CsvExport.h"

#include "common/Nmea.h"
#include "common/SafeFile.h"
#include "common/Text.h"
#include "common/TimeStamp.h"
#include "export/TextExport.h"
#include "processing/LineLeveller.h"

namespace kv {

namespace {

// Every row, the header included, ends in CR LF.
constexpr char kLineEnd[] = "\r\n";
// Stands in for the parsed GNSS columns and quoted sentences whenever either sentence is missing.
constexpr char kEmptyGnssColumns[] = ",,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,";  // 43 commas
// Latitude and longitude decimals: the time series uses 6, while the per-acquisition files use 8.
constexpr int kTimeSeriesDecimals = 6;
constexpr int kAcquisitionDecimals = 8;

std::string OpenError(const std::string& path) {
    return "Cannot open file:" + path;
}

void WriteLine(AtomicFileOutput& out, const std::string& text) {
    out.Write(text);
    out.Write(kLineEnd);
}

// Records from first to last inclusive, kept inside the acquisition, with their sentences.
template <typename Fn>
void ForRange(const CMagAcq& acq, int first, int last, Fn&& fn) {
    // A negative first index starts at 0 and a last index past the end stops at the end. For
    // example, -3..100 over 50 records visits 0..49; first greater than last visits none.
    const int count = static_cast<int>(acq.Records.size());
    for (int i = first < 0 ? 0 : first; i <= last && i < count; ++i) fn(acq.Records[i], i);
}

}  // namespace

// Built once, on first use, and shared by both writers.
const std::string& CsvExportHeader() {
    static const std::string header =
        std::string(
            "Counter,Date,Time,Latitude,Longitude,Mag, MagValid,CompassX, CompassY, "
            "CompassZ,GyroscopeX, GyroscopeY, GyroscopeZ,") +
        "AccelerometerX, AccelerometerY, AccelerometerZ,ImuTemperature,Track,LocationSource,"
        "Hdop,FixQuality, SatellitesUsed, Altitude," +
        "HeightOverEllipsoid,SpeedOverGround,MagneticVariation,VariationDirection,"
        "ModeIndicator,GgaSentence,RmcSentence," +
        "EventCode,EventInfo,EventDataLength,EventData,,,,,,,,,,,,,,,,,,,,,,,,,,,,";
    return header;
}

std::string ExportRow(const CMagRecord& r, const SentencePair& s, long long counter, double v,
                      int decimals) {
    std::string row;
    row.reserve(256 + s.Gga.size() + s.Rmc.size());
    auto field = [&row](const std::string& text) {
        row += text;
        row += ',';
    };
    field(FormatInt(counter, 0));
    field(FormatDate(r.TimeSeconds));
    field(FormatTimeOfDay(r.TimeSeconds, r.Milliseconds));
    field(FormatFixed(r.Latitude, decimals));
    field(FormatFixed(r.Longitude, decimals));
    field(FormatFixed(v, 5));
    // MagValid is written directly as 1 or 0 with its comma.
    row += r.MagValid ? "1," : "0,";
    for (float c : {r.CompassX, r.CompassY, r.CompassZ}) field(FormatFixed(c, 0));
    for (float g : {r.GyroscopeX, r.GyroscopeY, r.GyroscopeZ}) field(FormatFixed(g, 3));
    for (float a : {r.AccelerometerX, r.AccelerometerY, r.AccelerometerZ}) field(FormatFixed(a, 5));
    field(FormatFixed(r.ImuTemperature, 3));
    field(FormatFixed(r.Track, 1));
    row += s.Gga.empty() ? "I" : "G";
    if (!s.Gga.empty() && !s.Rmc.empty()) {
        row += ",";
        row += GgaColumns(s.Gga);
        row += ",";
        row += RmcColumns(s.Rmc);
        // The raw sentences are wrapped in single quotes.
        row += ",'";
        row += s.Gga;
        row += "','";
        row += s.Rmc;
        row += "',,,,,,";
    } else {
        row += kEmptyGnssColumns;
    }
    return row;
}

float ExportValue(const CMagAcq& acq, const CMagRecord& r, double levelCorrection,
                  double baseCorrectedOffset) {
    // The corrections are narrowed to float before adding, so the result keeps float precision.
    const float l = static_cast<float>(levelCorrection);
    const float o = static_cast<float>(baseCorrectedOffset);
    switch (acq.LevelSource) {
        case 0:
            return r.Mag + l;
        case 1:
            return r.FltMag + l;
        case 2:
            // Base-corrected values exist only for BaseMode 2 (raw) and 3 (filtered); any other
            // mode gives 0. For example, Mag 48000, Base 47990, l 2 and o 5 give 17.
            if (acq.BaseMode == 2) return (r.Mag - r.Base) + l + o;
            if (acq.BaseMode == 3) return (r.FltMag - r.Base) + l + o;
            return 0.0f;
        default:
            return 0.0f;
    }
}

std::string WriteTimeSeriesCsv(const std::string& path, const CMagSurvey& survey) {
    return WriteFileAtomically(path, [&](AtomicFileOutput& out) {
        WriteLine(out, CsvExportHeader());
        const double offset = survey.BaseCorrectedOffset;
        // Without lines, each acquisition's valid records are written with their index from 0 as
        // counter and no level correction.
        if (survey.Lines.empty()) {
            for (const auto& acq : survey.Acquisitions)
                for (std::size_t i = 0; i < acq.Records.size() && out.Ok(); ++i) {
                    const CMagRecord& r = acq.Records[i];
                    if (!r.MagValid) continue;
                    WriteLine(out,
                              ExportRow(r, acq.Records.Pair(i), static_cast<long long>(i),
                                        ExportValue(acq, r, 0.0, offset), kTimeSeriesDecimals));
                }
        } else {
            // The counter runs on across all lines; it is raised before each written row and skips
            // disabled readings.
            long long counter = 1;
            for (const auto& line : survey.Lines) {
                const CMagAcq* acq =
                    survey.AcqAt(line.AcqIndex < 0 ? survey.CurrentAcq : line.AcqIndex);
                if (!acq || !out.Ok()) continue;
                // Gives each record index of the line its level correction.
                const LineLeveller leveller(*acq, line, offset);
                ForRange(*acq, line.StartIndex, line.EndIndex, [&](const CMagRecord& r, int i) {
                    if (!r.MagValid) return;
                    ++counter;
                    WriteLine(out,
                              ExportRow(r, acq->Records.Pair(static_cast<std::size_t>(i)), counter,
                                        ExportValue(*acq, r, leveller.Correction(i), offset),
                                        kTimeSeriesDecimals));
                });
            }
        }
        return std::string();
    });
}

std::string WriteAcquisitionCsv(const std::string& path, const RecordArray& records) {
    // An empty name means no usable target, so nothing is written and an open error is returned.
    const std::string target = UniqueFileName(path, "");
    if (target.empty()) return OpenError(path);
    return WriteFileAtomically(target, [&](AtomicFileOutput& out) {
        WriteLine(out, CsvExportHeader());
        // Raw Mag is written whatever the LevelSource, and counters start at 1.
        for (std::size_t i = 0; i < records.size() && out.Ok(); ++i)
            if (records[i].MagValid)
                WriteLine(out, ExportRow(records[i], records.Pair(i), static_cast<long long>(i + 1),
                                         records[i].Mag, kAcquisitionDecimals));
        return std::string();
    });
}

std::string AcquisitionFileName(const CMagAcq& acq, int number, const std::string& extension) {
    // An unnamed acquisition is named by its number; for example, 3 with ".csv" gives "Acq3.csv".
    return (acq.Name.empty() ? "Acq" + std::to_string(number) : acq.Name) + extension;
}

}  // namespace kv
