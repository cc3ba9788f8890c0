// The survey as a GeoPackage: readings as points, survey lines and flight tracks as line strings,
// all in geographic WGS 84 (x = longitude, y = latitude). A million readings go in as one
// transaction of one reused feature, into a file SQLite need not journal (it is a temporary one).
#include <cpl_conv.h>
#include <cpl_string.h>
#include <gdal_priv.h>
#include <ogr_feature.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "common/TimeStamp.h"
#include "export/CsvExport.h"
#include "export/GdalOutput.h"
#include "export/GisExport.h"
#include "processing/LineLeveller.h"

namespace kv {

namespace {

constexpr int kWgs84Epsg = 4326;
constexpr int kUtcFlag = 100;  // OGR's time-zone flag for UTC
constexpr std::int64_t kSecondsPerDay = 86400;
constexpr std::int64_t kProgressEvery = 4096;  // features or vertices between reports

struct FieldSpec {
    const char* Name;
    OGRFieldType Type;
    OGRFieldSubType SubType = OFSTNone;
};

// Field order is the index used when filling features.
enum ReadingField {
    kRAcq,
    kRRecord,
    kRTime,
    kRRaw,
    kRFiltered,
    kRBase,
    kRLevelled,
    kRLine,
    kRValid,
    kRAltitude
};
const std::vector<FieldSpec> kReadingFields = {
    {"acquisition", OFTString}, {"record", OFTInteger}, {"time", OFTDateTime},
    {"raw", OFTReal},           {"filtered", OFTReal},  {"base", OFTReal},
    {"levelled", OFTReal},      {"line", OFTString},    {"valid", OFTInteger, OFSTBoolean},
    {"altitude", OFTReal}};

enum LineField { kLName, kLAcq, kLAzimuth, kLLength, kLLevelCorr, kLFirst, kLLast };
const std::vector<FieldSpec> kLineFields = {
    {"name", OFTString},        {"acquisition", OFTString}, {"azimuth", OFTReal},
    {"length", OFTReal},        {"level_corr", OFTReal},    {"first_record", OFTInteger},
    {"last_record", OFTInteger}};

enum TrackField { kTAcq, kTReadings, kTStart, kTEnd };
const std::vector<FieldSpec> kTrackFields = {{"acquisition", OFTString},
                                             {"readings", OFTInteger},
                                             {"start", OFTDateTime},
                                             {"end", OFTDateTime}};

// Progress over everything written: one step per reading, per line vertex and per track vertex.
class Work {
public:
    Work(std::int64_t total, const ProgressFn& progress)
        : total_(std::max<std::int64_t>(total, 1)), progress_(progress) {}
    bool Step(std::int64_t count = 1) {
        done_ += count;
        if (done_ < nextReport_) return true;
        nextReport_ = done_ + kProgressEvery;
        return Continue(progress_, std::min(1.0, static_cast<double>(done_) / total_));
    }

private:
    std::int64_t total_, done_ = 0, nextReport_ = 0;
    const ProgressFn& progress_;
};

// "Acq<n>" for an unnamed acquisition, as its exported files are named.
std::string AcqLabel(const CMagAcq& acq, int number) {
    return AcquisitionFileName(acq, number, "");
}

// Calendar dates of the readings' days: a survey spans a few days at most, so the date is worked
// out once per day rather than once per reading.
class DayCalendar {
public:
    const CalendarDate& DateOfDay(std::int64_t day) {
        if (day != day_) {
            day_ = day;
            date_ = SplitDate(day * kSecondsPerDay);
        }
        return date_;
    }

private:
    std::int64_t day_ = -1;
    CalendarDate date_;
};

// The logged clock is GNSS time, which is UTC; a reading without a time stamp gets none.
void SetTime(OGRFeature& f, int field, const CMagBase& stamp, DayCalendar& calendar) {
    const std::int64_t s = stamp.TimeSeconds;
    const CalendarDate date =
        s >= kMinValidTimeSeconds ? calendar.DateOfDay(s / kSecondsPerDay) : CalendarDate{};
    if (date.Year == 0) {  // not time-stamped, or past the last writable date
        f.SetFieldNull(field);
        return;
    }
    const auto ofDay = static_cast<int>(s % kSecondsPerDay);
    f.SetField(field, date.Year, date.Month, date.Day, ofDay / 3600, ofDay / 60 % 60,
               static_cast<float>(ofDay % 60) + stamp.Milliseconds / 1000.0f, kUtcFlag);
}

void SetOptionalReal(OGRFeature& f, int field, bool present, double value) {
    if (present)
        f.SetField(field, value);
    else
        f.SetFieldNull(field);
}

OGRLayer* CreateLayer(GDALDataset& ds, const char* name, OGRwkbGeometryType type,
                      OGRSpatialReference& srs, const std::vector<FieldSpec>& fields,
                      const char* description, bool spatialIndex) {
    CPLStringList options;
    options.SetNameValue("FID", "fid");
    options.SetNameValue("GEOMETRY_NAME", "geom");
    options.SetNameValue("SPATIAL_INDEX", spatialIndex ? "YES" : "NO");
    options.SetNameValue("DESCRIPTION", description);
    OGRLayer* layer = ds.CreateLayer(name, &srs, type, options.List());
    if (!layer) return nullptr;
    for (const FieldSpec& spec : fields) {
        OGRFieldDefn field(spec.Name, spec.Type);
        field.SetSubType(spec.SubType);
        if (layer->CreateField(&field) != OGRERR_NONE) return nullptr;
    }
    return layer;
}

// The first line of the survey (in survey order) that holds each reading of the acquisition, or
// -1: a reading shared by two lines takes its levelled value from the first.
std::vector<int> LineOfEachReading(const CMagSurvey& survey, const CMagAcq& acq) {
    std::vector<int> lineOf(acq.Records.size(), -1);
    const int count = static_cast<int>(acq.Records.size());
    for (int l = 0; l < static_cast<int>(survey.Lines.size()); ++l) {
        const SurveyLine& line = survey.Lines[l];
        if (LineAcquisition(survey, line) != &acq) continue;
        for (int i = std::max(line.StartIndex, 0); i <= line.EndIndex && i < count; ++i)
            if (lineOf[i] < 0) lineOf[i] = l;
    }
    return lineOf;
}

bool Insert(OGRLayer& layer, OGRFeature& feature) {
    feature.SetFID(OGRNullFID);
    return layer.CreateFeature(&feature) == OGRERR_NONE;
}

// Points of readings; false on a write failure or a cancel (cancelled tells which).
bool WriteReadings(OGRLayer& layer, const CMagSurvey& survey, Work& work, bool& cancelled) {
    OGRFeature feature(layer.GetLayerDefn());
    DayCalendar calendar;
    auto* point = new OGRPoint(0, 0);
    feature.SetGeometryDirectly(point);
    int number = 0;
    for (const CMagAcq& acq : survey.Acquisitions) {
        feature.SetField(kRAcq, AcqLabel(acq, ++number).c_str());
        const std::vector<int> lineOf = LineOfEachReading(survey, acq);
        int shownLine = -2;  // the line whose name the feature holds
        std::optional<LineLeveller> leveller;
        int levelledLine = -1;  // the line `leveller` levels
        for (std::size_t i = 0; i < acq.Records.size(); ++i) {
            const CMagRecord& r = acq.Records[i];
            point->setX(r.Longitude);
            point->setY(r.Latitude);
            feature.SetField(kRRecord, static_cast<int>(i));
            SetTime(feature, kRTime, r, calendar);
            feature.SetField(kRRaw, r.Mag);
            feature.SetField(kRFiltered, r.FltMag);
            SetOptionalReal(feature, kRBase, acq.HasBase, r.Base);
            const int l = lineOf[i];
            if (l >= 0 && l != levelledLine) {
                leveller.emplace(acq, survey.Lines[l], survey.BaseCorrectedOffset);
                levelledLine = l;
            }
            SetOptionalReal(feature, kRLevelled, l >= 0,
                            l >= 0 ? leveller->Value(static_cast<int>(i)) : 0.0);
            if (l != shownLine) {
                if (l >= 0)
                    feature.SetField(kRLine, survey.Lines[l].Name.c_str());
                else
                    feature.SetFieldNull(kRLine);
                shownLine = l;
            }
            feature.SetField(kRValid, r.MagValid ? 1 : 0);
            feature.SetField(kRAltitude, r.Altitude);
            if (!Insert(layer, feature)) return false;
            if (!work.Step()) return !(cancelled = true);
        }
    }
    return true;
}

// The readings first..last as a line string; none below two readings.
OGRLineString* Track(const CMagAcq& acq, int first, int last) {
    first = std::max(first, 0);
    last = std::min(last, static_cast<int>(acq.Records.size()) - 1);
    if (last - first < 1) return nullptr;
    auto* track = new OGRLineString;
    track->setNumPoints(last - first + 1, FALSE);
    for (int i = first; i <= last; ++i)
        track->setPoint(i - first, acq.Records[i].Longitude, acq.Records[i].Latitude);
    return track;
}

bool WriteLines(OGRLayer& layer, const CMagSurvey& survey, Work& work, bool& cancelled) {
    OGRFeature feature(layer.GetLayerDefn());
    for (const SurveyLine& line : survey.Lines) {
        const CMagAcq* acq = LineAcquisition(survey, line);
        feature.SetField(kLName, line.Name.c_str());
        if (acq)
            feature.SetField(kLAcq, AcqLabel(*acq, survey.IndexOf(acq) + 1).c_str());
        else
            feature.SetFieldNull(kLAcq);
        feature.SetField(kLAzimuth, line.Azimuth);
        feature.SetField(kLLength, line.Length);
        feature.SetField(kLLevelCorr, line.LevelCorrection);
        feature.SetField(kLFirst, line.StartIndex);
        feature.SetField(kLLast, line.EndIndex);
        OGRLineString* track = acq ? Track(*acq, line.StartIndex, line.EndIndex) : nullptr;
        feature.SetGeometryDirectly(track);
        if (!Insert(layer, feature)) return false;
        if (!work.Step(track ? track->getNumPoints() : 1)) return !(cancelled = true);
    }
    return true;
}

bool WriteTracks(OGRLayer& layer, const CMagSurvey& survey, Work& work, bool& cancelled) {
    OGRFeature feature(layer.GetLayerDefn());
    DayCalendar calendar;
    int number = 0;
    for (const CMagAcq& acq : survey.Acquisitions) {
        const int count = static_cast<int>(acq.Records.size());
        feature.SetField(kTAcq, AcqLabel(acq, ++number).c_str());
        feature.SetField(kTReadings, count);
        if (count > 0) {
            SetTime(feature, kTStart, acq.Records.front(), calendar);
            SetTime(feature, kTEnd, acq.Records.back(), calendar);
        } else {
            feature.SetFieldNull(kTStart);
            feature.SetFieldNull(kTEnd);
        }
        feature.SetGeometryDirectly(Track(acq, 0, count - 1));
        if (!Insert(layer, feature)) return false;
        if (!work.Step(std::max(count, 1))) return !(cancelled = true);
    }
    return true;
}

std::int64_t TotalWork(const CMagSurvey& survey) {
    std::int64_t total = 0;
    for (const CMagAcq& acq : survey.Acquisitions)
        total += 2 * std::max<std::int64_t>(static_cast<std::int64_t>(acq.Records.size()), 1);
    for (const SurveyLine& line : survey.Lines)
        total += std::max(line.EndIndex - std::max(line.StartIndex, 0) + 1, 1);
    return total;
}

}  // namespace

std::string WriteSurveyGeoPackage(const std::string& path, const CMagSurvey& survey,
                                  const ProgressFn& progress) {
    GdalOutput out(path);
    GDALDriver* driver = GdalOutput::Driver("GPKG");
    if (!driver) return out.DriverMissing("GPKG");
    if (const std::string& refused = out.Begin(); !refused.empty()) return refused;
    // The file is a fresh temporary one that is deleted on any failure: SQLite need not keep a
    // rollback journal nor wait for each page to reach the disk.
    const CPLConfigOptionSetter noSync("OGR_SQLITE_SYNCHRONOUS", "OFF", false);
    const CPLConfigOptionSetter noJournal("OGR_SQLITE_JOURNAL", "OFF", false);
    OGRSpatialReference wgs84;
    if (wgs84.importFromEPSG(kWgs84Epsg) != OGRERR_NONE)
        return "Cannot write file:" + path + " (no WGS 84 definition in PROJ's database)";
    wgs84.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);

    DatasetPtr ds(driver->Create(out.TempPath().c_str(), 0, 0, 0, GDT_Unknown, nullptr));
    if (!ds) return out.OpenError();
    // GDAL builds an R-tree row by row when the file is closed, which takes several times as
    // long as writing the readings; the readings go without one (QGIS draws them as they
    // are and can add one), the lines and tracks, a few thousand features, keep theirs.
    OGRLayer* readings = CreateLayer(*ds, kGpkgReadingsLayer, wkbPoint, wgs84, kReadingFields,
                                     "Magnetometer readings", false);
    OGRLayer* lines = CreateLayer(*ds, kGpkgLinesLayer, wkbLineString, wgs84, kLineFields,
                                  "Survey lines along the flown track", true);
    OGRLayer* tracks = CreateLayer(*ds, kGpkgTracksLayer, wkbLineString, wgs84, kTrackFields,
                                   "Flight track of each acquisition", true);
    if (!readings || !lines || !tracks) return out.WriteError();

    Work work(TotalWork(survey), progress);
    bool cancelled = false;
    bool written = ds->StartTransaction() == OGRERR_NONE;
    written = written && WriteReadings(*readings, survey, work, cancelled) &&
              WriteLines(*lines, survey, work, cancelled) &&
              WriteTracks(*tracks, survey, work, cancelled);
    if (written) written = ds->CommitTransaction() == OGRERR_NONE;
    if (written && progress) progress(1.0);  // everything is in; closing can no longer stop
    if (cancelled) return ExportCancelledText(path);
    ds.reset();  // builds the spatial indexes and closes the database
    if (!written || out.Failed()) return out.WriteError();
    return out.Commit();
}

}  // namespace kv
