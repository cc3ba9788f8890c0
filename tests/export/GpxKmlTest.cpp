/*
 * Tests the GPX route writer and the KML ground-overlay writer by comparing the exact file text
 * with expected strings and checking that each file is well-formed XML. The GPX file is also
 * checked against the schema with xmllint and read back through gpsbabel and ogrinfo when those
 * tools are installed. AddFix builds the input records. ParsePoints and ExpectSamePoints turn each
 * reader's output into "lat,lon" points and compare them within 1e-8 degrees.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "export/ExportFixture.h"
#include "export/GpxExport.h"
#include "export/KmlExport.h"
#include "export/TextExport.h"

namespace kv {
namespace {

using namespace fixture;

// Appends one record with the given position and MagValid flag. When gga is set, it attaches a GGA
// sentence with an empty body at the new record's index. As the tests below show, a record becomes
// a route point only when both flags are set.
void AddFix(RecordArray& records, double lat, double lon, bool valid, bool gga) {
    CMagRecord& r = records.emplace_back();
    r.Latitude = lat;
    r.Longitude = lon;
    r.MagValid = valid;
    if (gga) records.SetSentences(records.size() - 1, kGga, {});
}

// Every line break in the expected text is CRLF, and the route element is opened here so the tests
// can put rtept blocks between head and tail.
const std::string kGpxHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<gpx\r\nversion=\"1.1\"\r\ncreator=\"Kelvorate\"\r\n"
    "xmlns=\"http://www.topografix.com/GPX/1/1\"\r\n"
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"\r\n"
    "xsi:schemaLocation=\"http://www.topografix.com/GPX/1/1 "
    "http://www.topografix.com/GPX/1/1/gpx.xsd\"\r\n"
    "xmlns:kelvorate=\"urn:kelvorate:gpx:1\">\r\n <rte>\r\n";
const std::string kGpxTail =
    " </rte>\r\n"
    " <extensions><kelvorate:class>Latitude/Longitude</kelvorate:class></extensions>\r\n</gpx>";

// Of the four records, the second is dropped for MagValid false and the third for having no GGA.
// Coordinates are written with eight decimals, so 1/3 comes out as 0.33333333.
TEST(Gpx, RoutePointsOfEnabledFixedRecords) {
    ScratchFolder dir;
    RecordArray records;
    AddFix(records, -33.5, 151.25, true, true);
    AddFix(records, -33.6, 151.3, false, true);
    AddFix(records, -33.7, 151.4, true, false);
    AddFix(records, 1.0 / 3, -0.125, true, true);
    ASSERT_EQ(WriteAcquisitionGpx(dir.File("a.gpx"), records), "");
    EXPECT_EQ(ReadAll(dir.File("a.gpx")),
              kGpxHead +
                  "  <rtept lat=\"-33.50000000\" lon=\"151.25000000\">\r\n"
                  "   <type>mark_target</type>\r\n  </rtept>\r\n"
                  "  <rtept lat=\"0.33333333\" lon=\"-0.12500000\">\r\n"
                  "   <type>mark_target</type>\r\n  </rtept>\r\n" +
                  kGpxTail);
    EXPECT_TRUE(WellFormedXml(dir.File("a.gpx")));
}

TEST(Gpx, NoFixNoRecordsAndReplacing) {
    ScratchFolder dir;
    RecordArray noFix, fix;
    AddFix(noFix, 1, 2, true, false);
    AddFix(fix, 1, 2, true, true);
    ASSERT_EQ(WriteAcquisitionGpx(dir.File("a.gpx"), noFix), "");
    EXPECT_EQ(ReadAll(dir.File("a.gpx")), kGpxHead + kGpxTail);  // replaced, not numbered
    EXPECT_TRUE(WellFormedXml(dir.File("a.gpx")));
    // An empty record array produces no file at all, which differs from the empty route written
    // just above.
    EXPECT_EQ(WriteAcquisitionGpx(dir.File("none.gpx"), {}), "");
    EXPECT_FALSE(Exists(dir.File("none.gpx")));
    // An open failure returns a message made of the path and the system's error text instead of
    // throwing.
    EXPECT_EQ(WriteAcquisitionGpx("/nonexistent-folder/a.gpx", fix),
              "Cannot open file:/nonexistent-folder/a.gpx (No such file or directory)");
}

struct RoutePoint {
    double Lat = 0.0, Lon = 0.0;  // degrees
};

// Route points of the first route as a reader prints them: "lat,lon" lines.
std::vector<RoutePoint> ParsePoints(const std::string& text) {
    std::vector<RoutePoint> points;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        RoutePoint p;
        // Lines that do not start with two comma-separated numbers, such as blank lines or other
        // reader output, are skipped.
        if (std::sscanf(line.c_str(), "%lf,%lf", &p.Lat, &p.Lon) == 2) points.push_back(p);
    }
    return points;
}

// The size check is an ASSERT, so a count mismatch ends the helper before any index is read. The
// 1e-8 tolerance matches the eight decimals the writer uses.
void ExpectSamePoints(const std::vector<RoutePoint>& read, const std::vector<RoutePoint>& expected,
                      const char* reader) {
    ASSERT_EQ(read.size(), expected.size()) << reader;
    for (std::size_t i = 0; i < read.size(); ++i) {
        EXPECT_NEAR(read[i].Lat, expected[i].Lat, 1e-8) << reader << " point " << i;
        EXPECT_NEAR(read[i].Lon, expected[i].Lon, 1e-8) << reader << " point " << i;
    }
}

// The file validates against the GPX 1.1 schema (a copy in tests/data, source named there) and
// two independent readers find the same route points in it; the edges of the schema's ranges
// included. Each reader is skipped when its tool is missing.
TEST(Gpx, ValidatesAgainstTheSchemaAndReadsBackTheRoute) {
    ScratchFolder dir;
    const std::string path = dir.File("Flight 1.gpx");
    const double nan = std::nan("");
    RecordArray records;
    AddFix(records, -33.5, 151.25, true, true);
    AddFix(records, 1.0 / 3, -0.125, true, true);
    AddFix(records, 90.0, 179.999999999, true, true);  // the meridian of -180 as written
    AddFix(records, -90.0, -180.0, true, true);
    AddFix(records, 45.0, 190.0, true, true);
    AddFix(records, 91.0, 10.0, true, true);
    AddFix(records, nan, 10.0, true, true);
    AddFix(records, -33.6, 151.3, false, true);
    AddFix(records, -33.7, 151.4, true, false);
    ASSERT_EQ(WriteAcquisitionGpx(path, records), "");
    // Nine records in, five points out. The two no-GGA/invalid records are dropped, and so are the
    // rows with latitude 91 and NaN. Longitude 190 comes back as -170, and 179.999999999 comes
    // back as -180.
    const std::vector<RoutePoint> expected = {
        {-33.5, 151.25}, {0.33333333, -0.125}, {90.0, -180.0}, {-90.0, -180.0}, {45.0, -170.0}};

    // GTEST_SKIP ends the whole test, so without xmllint the gpsbabel and ogrinfo checks do not
    // run either.
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xmllint";
    const std::string schema = std::string(KELVORATE_TEST_DATA) + "/gpx/gpx-1.1.xsd";
    const std::string check =
        CommandOutput("xmllint --noout --schema '" + schema + "' '" + path + "' 2>&1");
    // xmllint reports "validates" on success, so the whole output is printed when the check fails.
    EXPECT_NE(check.find("validates"), std::string::npos) << check;

    if (std::system("command -v gpsbabel >/dev/null 2>&1") == 0) {
        // gpsbabel's own GPX keeps nine decimals, where its text formats keep fewer.
        const std::string gpx =
            CommandOutput("gpsbabel -r -i gpx -f '" + path + "' -o gpx -F - 2>&1");
        std::string points;
        // Each rtept tag is scanned for its lat and lon attributes. The +5 steps past the
        // attribute name, the equals sign and the opening quote, and the value runs to the next
        // quote.
        for (std::size_t at = gpx.find("<rtept "); at != std::string::npos;
             at = gpx.find("<rtept ", at + 1)) {
            const std::size_t lat = gpx.find("lat=\"", at) + 5, lon = gpx.find("lon=\"", at) + 5;
            points += gpx.substr(lat, gpx.find('"', lat) - lat) + "," +
                      gpx.substr(lon, gpx.find('"', lon) - lon) + "\n";
        }
        ExpectSamePoints(ParsePoints(points), expected, "gpsbabel");
    }
    if (std::system("command -v ogrinfo >/dev/null 2>&1") == 0) {
        // GDAL's GPX driver exposes route points as the route_points layer. The SQL joins Y
        // (latitude) and X (longitude) into one string column named p.
        const std::string info = CommandOutput(
            "ogrinfo -ro -q -dialect SQLite -sql 'SELECT ST_Y(geometry) || \",\" || "
            "ST_X(geometry) AS p FROM route_points' '" +
            path + "' 2>&1");
        std::string points;
        // Each match is followed by the 13 characters of "p (String) = ", and the value is taken
        // from there to the end of its line.
        for (std::size_t at = info.find("p (String) = "); at != std::string::npos;
             at = info.find("p (String) = ", at + 1))
            points += info.substr(at + 13, info.find('\n', at) - at - 13) + "\n";
        ExpectSamePoints(ParsePoints(points), expected, "ogrinfo");
    }
}

// The document closes with a line whose text is itself a line end, written with its own line end.
TEST(Kml, GroundOverlayText) {
    ScratchFolder dir;
    const std::string kml = dir.File("survey");
    // KmlPicturePath gives the same .png path whether or not the KML path ends in .kml.
    EXPECT_EQ(KmlPicturePath(kml), dir.File("survey.png"));
    EXPECT_EQ(KmlPicturePath(dir.File("survey.kml")), dir.File("survey.png"));
    // The fields are north, south, east, west, in the order they appear in the output below.
    const LatLonBox box{-33.25, -33.5, 151.5, 151.25};
    ASSERT_EQ(WriteKml(kml, KmlPicturePath(kml), box), "");
    // The name is the base name without a folder, and href holds only the picture's file name.
    // Bounds are written with eight decimals and rotation is fixed at 0.
    EXPECT_EQ(ReadAll(kml),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
              "<kml xmlns=\"http://www.opengis.net/kml/2.2\" "
              "xmlns:gx=\"http://www.google.com/kml/ext/2.2\" "
              "xmlns:kml=\"http://www.opengis.net/kml/2.2\" "
              "xmlns:atom=\"http://www.w3.org/2005/Atom\">\r\n"
              "<GroundOverlay>\r\n<name>survey</name>\r\n<description></description>\r\n"
              "<gx:balloonVisibility>1</gx:balloonVisibility>\r\n<Icon>\r\n"
              "<href>survey.png</href>\r\n<viewBoundScale>0.75</viewBoundScale>\r\n</Icon>\r\n"
              "<LatLonBox>\r\n<north>-33.25000000</north>\r\n<south>-33.50000000</south>\r\n"
              "<east>151.50000000</east>\r\n<west>151.25000000</west>\r\n"
              "<rotation>0</rotation>\r\n</LatLonBox>\r\n</GroundOverlay>\r\n</kml>\r\n\r\n\r\n");
    EXPECT_TRUE(WellFormedXml(kml));
}

// Names are escaped, so a file called A&B<1> still gives well-formed XML.
TEST(Kml, NamesAreEscaped) {
    ScratchFolder dir;
    // The characters &, < and > all sit in the file name, so both the name element and the derived
    // href must escape them.
    const std::string kml = dir.File("A&B<1>.kml");
    ASSERT_EQ(WriteKml(kml, KmlPicturePath(kml), LatLonBox{}), "");
    const std::string text = ReadAll(kml);
    EXPECT_NE(text.find("<name>A&amp;B&lt;1&gt;</name>"), std::string::npos);
    EXPECT_NE(text.find("<href>A&amp;B&lt;1&gt;.png</href>"), std::string::npos);
    EXPECT_TRUE(WellFormedXml(kml));
    // Quotes and apostrophes are escaped as well, although names above only exercise &, < and >.
    EXPECT_EQ(XmlEscape("a\"b'c"), "a&quot;b&apos;c");
}

}  // namespace
}  // namespace kv
