// The survey GeoPackage read back with ogrinfo and GDAL and compared with the CSV exports, and
// what the GIS exports do on a bad path, a full disk, a missing driver and a cancel.
#include <gtest/gtest.h>
#include <ogrsf_frmts.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>

#include "common/Text.h"
#include "document/KelvorateDoc.h"
#include "export/CsvExport.h"
#include "export/ExportFixture.h"
#include "export/GisExport.h"
#include "export/GisFixture.h"
#include "imaging/SurveyFixture.h"

namespace kv {
namespace {

using namespace fixture;

// Gives each reading a distinct field value, rising 0.37 nT per index; k = 10 gives 50003.7.
float Ramp(int k) {
    return 50000.0f + 0.37f * static_cast<float>(k);
}

// Two base-corrected, levelled flights of `count` readings, one reading disabled, the second
// flight unnamed and with a second line sharing the first's readings.
void LevelledSurvey(CMagSurvey& survey, int count = 40) {
    AddFlightLine(survey, StraightFlight("Flight1", 0, 0, 0, 5, count, Ramp), "L1");
    AddFlightLine(survey, StraightFlight("", 50, 5.0 * count, 180, 5, count, Ramp), "L2");
    // The copied line covers the first half of the second acquisition's readings, so those
    // readings lie on both L2 and L2b.
    survey.Lines.push_back(survey.Lines[1]);
    survey.Lines.back().Name = "L2b";
    survey.Lines.back().EndIndex = count / 2;
    survey.Lines[0].LevelCorrection = 3.25;
    survey.Lines[1].LevelCorrection = -1.5;
    survey.BaseCorrectedOffset = 12.5;
    // k runs across both acquisitions, so base values keep rising: with 40 readings, the second
    // acquisition's first record gets k = 40 and base 49990.4.
    int k = 0;
    for (CMagAcq& acq : survey.Acquisitions) {
        acq.HasBase = true;
        acq.BaseMode = 3;
        acq.LevelSource = 2;
        for (CMagRecord& r : acq.Records) {
            r.Base = 49990.0f + 0.01f * static_cast<float>(k++);
            // k has already been incremented here, so the first record's altitude is 100 + 1 % 7 =
            // 101.
            r.Altitude = 100.0f + static_cast<float>(k % 7);
        }
    }
    // The disabled reading drops out of the acquisition CSV and the time series, which the row
    // arithmetic in the tests below depends on.
    survey.Acquisitions.front().Records[7].MagValid = false;
}

std::vector<std::string> DataRows(const std::string& path) {
    std::vector<std::string> rows = SplitTrimmed(ReadAll(path), '\n');
    // Only the first line is dropped, so DataRows(path)[i] is the i-th data row.
    if (!rows.empty()) rows.erase(rows.begin());  // the header
    return rows;
}

TEST(GeoPackage, OgrinfoListsThreeLayersWithTheirFieldsAndCounts) {
    ScratchFolder dir;
    CMagSurvey survey;
    LevelledSurvey(survey);
    const std::string path = dir.File("survey.gpkg");
    ASSERT_EQ(WriteSurveyGeoPackage(path, survey), "");
    // The -so -al options print only each layer's summary, which holds its geometry, feature
    // count, coordinate system and field list.
    const std::string info = CommandOutput("ogrinfo -so -al '" + path + "' 2>&1");
    struct Layer {
        const char* Name;
        const char* Geometry;
        int Count;
        std::vector<const char*> Fields;
    };
    // 80 readings, two acquisitions of 40; three lines, including L2b; and one track per
    // acquisition.
    const Layer layers[] = {
        {"readings",
         "Point",
         80,
         {"acquisition: String", "record: Integer", "time: DateTime", "raw: Real", "filtered: Real",
          "base: Real", "levelled: Real", "line: String", "valid: Integer(Boolean)",
          "altitude: Real"}},
        {"lines",
         "Line String",
         3,
         {"name: String", "acquisition: String", "azimuth: Real", "length: Real",
          "level_corr: Real", "first_record: Integer", "last_record: Integer"}},
        {"tracks",
         "Line String",
         2,
         {"acquisition: String", "readings: Integer", "start: DateTime", "end: DateTime"}},
    };
    for (const Layer& layer : layers) {
        const std::size_t at = info.find(std::string("Layer name: ") + layer.Name);
        ASSERT_NE(at, std::string::npos) << layer.Name << "\n" << info;
        const std::size_t next = info.find("Layer name: ", at + 1);
        // Slices this layer's block from its name up to the next layer's name; for the last layer
        // next is npos and substr takes the rest.
        const std::string block = info.substr(at, next == std::string::npos ? next : next - at);
        EXPECT_NE(block.find(std::string("Geometry: ") + layer.Geometry), std::string::npos)
            << block;
        EXPECT_NE(block.find("Feature Count: " + std::to_string(layer.Count)), std::string::npos)
            << block;
        // Every layer must carry the geographic WGS 84 coordinate system.
        EXPECT_NE(block.find("ID[\"EPSG\",4326]"), std::string::npos) << block;
        for (const char* field : layer.Fields)
            EXPECT_NE(block.find(field), std::string::npos) << layer.Name << " " << field;
    }
    // Writing leaves only the GeoPackage in the folder, with no sidecar or journal file.
    EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"survey.gpkg"});
}

// Ten readings spread over both flights: position, time and raw field as the acquisition CSV
// writes them, the levelled value as the time-series CSV does.
TEST(GeoPackage, ReadingsAgreeWithTheCsvExports) {
    ScratchFolder dir;
    CMagSurvey survey;
    LevelledSurvey(survey);
    ASSERT_EQ(WriteSurveyGeoPackage(dir.File("survey.gpkg"), survey), "");
    ASSERT_EQ(WriteTimeSeriesCsv(dir.File("series.csv"), survey), "");
    const std::vector<std::string> series = DataRows(dir.File("series.csv"));
    std::vector<std::vector<std::string>> acqRows;
    int n = 0;
    for (const CMagAcq& acq : survey.Acquisitions) {
        const std::string file = dir.File("acq" + std::to_string(++n) + ".csv");
        ASSERT_EQ(WriteAcquisitionCsv(file, acq.Records), "");
        acqRows.push_back(DataRows(file));
    }
    const DatasetPtr ds = OpenGdal(dir.File("survey.gpkg"), GDAL_OF_VECTOR);
    ASSERT_TRUE(ds);
    OGRLayer* readings = ds->GetLayerByName("readings");
    ASSERT_NE(readings, nullptr);

    // The time series lists the enabled readings line by line: L1, L2, then L2b again.
    const int picks[] = {0, 6, 8, 19, 39, 40, 47, 59, 60, 79};
    int checked = 0;
    for (int fid : picks) {
        // GeoPackage feature ids start at 1, so reading fid is feature fid + 1.
        std::unique_ptr<OGRFeature> f(readings->GetFeature(fid + 1));
        ASSERT_TRUE(f) << fid;
        // Readings are numbered across both acquisitions: fid 47 is acquisition 1, record 7.
        const int acq = fid / 40, record = fid % 40;
        EXPECT_EQ(f->GetFieldAsInteger("record"), record);
        EXPECT_STREQ(f->GetFieldAsString("acquisition"), acq == 0 ? "Flight1" : "Acq2");
        // The acquisition CSV skips disabled record 7 of the first flight, so record 8 sits on row
        // 7; records up to 7 and all of the second flight keep their index.
        const int acqRow = acq == 0 && record > 7 ? record - 1 : record;  // 7 is disabled
        // Column 1 of the acquisition CSV is the date, 2 the time, 3 latitude, 4 longitude and 5
        // the raw field.
        const std::vector<std::string> csv = SplitTrimmed(acqRows[acq][acqRow], ',');
        const OGRPoint* p = f->GetGeometryRef()->toPoint();
        EXPECT_NEAR(p->getY(), ToDouble(csv[3]), 5e-9) << fid;
        EXPECT_NEAR(p->getX(), ToDouble(csv[4]), 5e-9) << fid;
        EXPECT_NEAR(f->GetFieldAsDouble("raw"), ToDouble(csv[5]), 5e-6) << fid;
        int y = 0, mo = 0, d = 0, h = 0, mi = 0, zone = 0;
        float sec = 0;
        ASSERT_TRUE(
            f->GetFieldAsDateTime(f->GetFieldIndex("time"), &y, &mo, &d, &h, &mi, &sec, &zone));
        char date[32], time[32];
        std::snprintf(date, sizeof date, "%04d/%02d/%02d", y, mo, d);
        std::snprintf(time, sizeof time, "%02d:%02d:%06.3f", h, mi, sec);
        EXPECT_EQ(date, csv[1]);
        EXPECT_EQ(time, csv[2]);
        EXPECT_EQ(zone, 100);  // UTC
        // The first flight fills 39 series rows (40 minus the disabled one), so the second
        // flight's record r is row 39 + r; fid 79 gives row 78.
        const int seriesRow = acq == 0 ? acqRow : 39 + record;
        const std::vector<std::string> row = SplitTrimmed(series[seriesRow], ',');
        EXPECT_NEAR(f->GetFieldAsDouble("levelled"), ToDouble(row[5]), 1e-4) << fid;
        EXPECT_NEAR(f->GetFieldAsDouble("base"), survey.AcqAt(acq)->Records[record].Base, 1e-3);
        // Second-flight readings shared with L2b still report L2.
        EXPECT_STREQ(f->GetFieldAsString("line"), acq == 0 ? "L1" : "L2") << fid;
        EXPECT_EQ(f->GetFieldAsInteger("valid"), 1);
        ++checked;
    }
    EXPECT_EQ(checked, 10);
    // Feature 8 is fid 7, the disabled record: it is marked not valid but still carries a levelled
    // value.
    std::unique_ptr<OGRFeature> disabled(readings->GetFeature(8));
    EXPECT_EQ(disabled->GetFieldAsInteger("valid"), 0);
    EXPECT_FALSE(disabled->IsFieldNull(disabled->GetFieldIndex("levelled")));
}

// Readings off every line have no levelled value; a survey without base has no base values.
TEST(GeoPackage, ValuesThatDoNotExistAreNull) {
    ScratchFolder dir;
    CMagSurvey survey;
    AddFlightLine(survey, StraightFlight("F", 0, 0, 90, 5, 10, Ramp), "L1");
    // The line covers only records 2 to 3, so records 0, 1 and 4 to 9 lie off every line.
    survey.Lines[0].StartIndex = 2;
    survey.Lines[0].EndIndex = 3;
    survey.Acquisitions.front().Records[0].TimeSeconds = 0;  // no time stamp
    ASSERT_EQ(WriteSurveyGeoPackage(dir.File("s.gpkg"), survey), "");
    const DatasetPtr ds = OpenGdal(dir.File("s.gpkg"), GDAL_OF_VECTOR);
    ASSERT_TRUE(ds);
    OGRLayer* readings = ds->GetLayerByName("readings");
    // Feature 1 is record 0, off the line and without a time stamp; feature 3 is record 2, the
    // first on the line.
    std::unique_ptr<OGRFeature> first(readings->GetFeature(1)), onLine(readings->GetFeature(3));
    EXPECT_TRUE(first->IsFieldNull(first->GetFieldIndex("levelled")));
    EXPECT_TRUE(first->IsFieldNull(first->GetFieldIndex("line")));
    // No acquisition has HasBase set here, so base is null.
    EXPECT_TRUE(first->IsFieldNull(first->GetFieldIndex("base")));
    EXPECT_TRUE(first->IsFieldNull(first->GetFieldIndex("time")));
    EXPECT_STREQ(onLine->GetFieldAsString("line"), "L1");
    std::unique_ptr<OGRFeature> line(ds->GetLayerByName("lines")->GetFeature(1));
    // A line's geometry holds only its two end points, while the track has one point per reading.
    EXPECT_EQ(line->GetGeometryRef()->toLineString()->getNumPoints(), 2);
    std::unique_ptr<OGRFeature> track(ds->GetLayerByName("tracks")->GetFeature(1));
    EXPECT_EQ(track->GetGeometryRef()->toLineString()->getNumPoints(), 10);
    EXPECT_EQ(track->GetFieldAsInteger("readings"), 10);
}

// A file-size limit below what an export needs stands in for a full disk: writes past it fail
// (EFBIG) where a full disk would fail with ENOSPC.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        // The limit and signal handler are saved first, so the destructor can restore both.
        getrlimit(RLIMIT_FSIZE, &saved_);
        // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
        // test process.
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }

private:
    rlimit saved_{};
    void (*previous_)(int) = SIG_DFL;
};

// Takes a driver out of GDAL's list for the life of the object.
class WithoutDriver {
public:
    explicit WithoutDriver(const char* name) {
        // GDAL is registered first so that the named driver exists and can be taken out; the
        // destructor puts it back.
        EnsureGdalRegistered();
        driver_ = GetGDALDriverManager()->GetDriverByName(name);
        if (driver_) GetGDALDriverManager()->DeregisterDriver(driver_);
    }
    ~WithoutDriver() {
        if (driver_) GetGDALDriverManager()->RegisterDriver(driver_);
    }

private:
    GDALDriver* driver_ = nullptr;
};

CMagImage NoisyImage(int size) {
    CMagImage image;
    image.EastMax = 5000.0f;
    image.NorthMax = 5000.0f;
    image.LatMin = kLat;
    image.LonMin = kLon;
    image.Grid.assign(size, std::vector<float>(size));
    unsigned state = 12345;
    for (auto& row : image.Grid)
        for (float& v : row) {
            // A linear congruential generator with a fixed seed, so every run writes the same
            // values; state >> 8 adds at most about 1677.7 to 50000.
            state = state * 1664525u + 1013904223u;
            v = 50000.0f + static_cast<float>(state >> 8) * 1e-4f;
        }
    return image;
}

// Every failure names the file, leaves no partial or temporary file, and keeps an earlier file of
// the same name as it was.
TEST(GisExportFailures, NameTheFileAndLeaveNothingBehind) {
    const CMagImage image = NoisyImage(512);
    CMagSurvey survey;
    LevelledSurvey(survey, 10000);
    using Writer = std::function<std::string(const std::string&, const ProgressFn&)>;
    struct Product {
        const char* File;
        const char* Driver;
        rlim_t FullAt;  // bytes: past the empty file, short of the whole
        Writer Write;
    };
    const Product products[] = {
        {"grid.tif", "GTiff", 100000,
         [&](const std::string& p, const ProgressFn& f) {
             return WriteGeoTiffGrid(p, image, 4, f);
         }},
        {"survey.gpkg", "GPKG", 600000,
         [&](const std::string& p, const ProgressFn& f) {
             return WriteSurveyGeoPackage(p, survey, f);
         }},
    };
    for (const Product& product : products) {
        SCOPED_TRACE(product.File);
        ScratchFolder dir;
        const std::string path = dir.File(product.File);
        const std::string missing = dir.File("no-such-folder/") + product.File;
        // rfind(prefix, 0) == 0 checks that the message starts with the prefix; a missing folder
        // must give an open error naming the path.
        EXPECT_EQ(product.Write(missing, {}).rfind("Cannot open file:" + missing, 0), 0u);
        // The failed open leaves no file in the scratch folder.
        EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{});

        // An earlier file of the same name, which every failure below must leave as it was.
        std::ofstream(path) << "earlier export";
        std::string error;
        {
            // The limit is scoped so that it is lifted before the next writes.
            const FileSizeLimit full(product.FullAt);
            error = product.Write(path, {});
        }
        // Depending on where the limit is reached, the failure shows as either a write or an open
        // error.
        EXPECT_TRUE(error.rfind("Cannot write file:" + path + " (", 0) == 0 ||
                    error.rfind("Cannot open file:" + path, 0) == 0)
            << error;
        {
            const WithoutDriver gone(product.Driver);
            EXPECT_EQ(product.Write(path, {}),
                      "Cannot write file:" + path + " (GDAL has no " + product.Driver + " driver)");
        }
        int calls = 0;
        // The progress callback returns false on its third call, which must cancel the export;
        // calls stays at 3 only if the writer asks nothing further after the cancel.
        EXPECT_EQ(product.Write(path, [&](double) { return ++calls < 3; }),
                  ExportCancelledText(path));
        EXPECT_EQ(calls, 3);
        EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{product.File});
        EXPECT_EQ(ReadAll(path), "earlier export");

        std::vector<double> seen;
        EXPECT_EQ(product.Write(path,
                                [&](double f) {
                                    seen.push_back(f);
                                    return true;
                                }),
                  "");
        // Progress fractions never go down and end at about 1.
        EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
        ASSERT_FALSE(seen.empty());
        EXPECT_NEAR(seen.back(), 1.0, 1e-3);
        EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{product.File});
    }
}

TEST(DocGis, ExportsGridOnDemandAndNeedAcquisitions) {
    ScratchFolder dir;
    CKelvorateDoc doc;
    // Without acquisitions the GeoPackage export returns no error and writes nothing.
    EXPECT_TRUE(doc.ExportGeoPackage(dir.File("s.gpkg")).empty());
    EXPECT_FALSE(Exists(dir.File("s.gpkg")));
    EXPECT_EQ(doc.ExportGeoTiff(0, dir.File("x.tif")),
              std::vector<std::string>{"The plot is not an image."});
    LevelledSurvey(doc.Survey);
    std::vector<double> seen;
    const ProgressFn progress = [&](double f) {
        seen.push_back(f);
        return true;
    };
    // Plot type 8 is gridded on demand into Images[1] before the GeoTIFF is written.
    EXPECT_TRUE(doc.ExportGeoTiff(8, dir.File("gradient.tif"), progress).empty());
    EXPECT_FALSE(doc.Images[1].Grid.empty());
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_NEAR(seen.back(), 1.0, 1e-9);
    EXPECT_TRUE(doc.ExportGeoPackage(dir.File("s.gpkg"), progress).empty());
    const DatasetPtr tif = OpenGdal(dir.File("gradient.tif"), GDAL_OF_RASTER);
    ASSERT_TRUE(tif);
    // The GeoTIFF records the plot type and the unit, here nT/m for plot type 8.
    EXPECT_STREQ(tif->GetMetadataItem("PLOT_TYPE"), "8");
    EXPECT_STREQ(tif->GetMetadataItem("UNIT"), "nT/m");
}

}  // namespace
}  // namespace kv
