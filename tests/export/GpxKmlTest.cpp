#include <gtest/gtest.h>

#include "export/ExportFixture.h"
#include "export/GpxExport.h"
#include "export/KmlExport.h"
#include "export/TextExport.h"

namespace kv {
namespace {

using namespace fixture;

CMagRecord Fix(double lat, double lon, bool valid, bool gga) {
    CMagRecord r;
    r.Latitude = lat;
    r.Longitude = lon;
    r.MagValid = valid;
    if (gga) r.GgaSentence = kGga;
    return r;
}

const std::string kGpxHead =
    "<gpx\r\nversion=\"1.1\"\r\ncreator=\"Kelvorate\">\r\n"
    "  <extensions><class>Latitude/Longitude</class></extensions>\r\n <rte>\r\n";
const std::string kGpxTail = " </rte>\r\n</gpx>";

TEST(Gpx, RoutePointsOfEnabledFixedRecords) {
    ScratchFolder dir;
    const std::vector<CMagRecord> records = {
        Fix(-33.5, 151.25, true, true), Fix(-33.6, 151.3, false, true),
        Fix(-33.7, 151.4, true, false), Fix(1.0 / 3, -0.125, true, true)};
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
    ASSERT_EQ(WriteAcquisitionGpx(dir.File("a.gpx"), {Fix(1, 2, true, false)}), "");
    EXPECT_EQ(ReadAll(dir.File("a.gpx")), kGpxHead + kGpxTail);  // replaced, not numbered
    EXPECT_TRUE(WellFormedXml(dir.File("a.gpx")));
    EXPECT_EQ(WriteAcquisitionGpx(dir.File("none.gpx"), {}), "");
    EXPECT_FALSE(Exists(dir.File("none.gpx")));
    EXPECT_EQ(WriteAcquisitionGpx("/nonexistent-folder/a.gpx", {Fix(1, 2, true, true)}),
              "Cannot open file:/nonexistent-folder/a.gpx (No such file or directory)");
}

// The document closes with a line whose text is itself a line end, written with its own line end.
TEST(Kml, GroundOverlayText) {
    ScratchFolder dir;
    const std::string kml = dir.File("survey");
    EXPECT_EQ(KmlPicturePath(kml), dir.File("survey.png"));
    EXPECT_EQ(KmlPicturePath(dir.File("survey.kml")), dir.File("survey.png"));
    const LatLonBox box{-33.25, -33.5, 151.5, 151.25};
    ASSERT_EQ(WriteKml(kml, KmlPicturePath(kml), box), "");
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
    const std::string kml = dir.File("A&B<1>.kml");
    ASSERT_EQ(WriteKml(kml, KmlPicturePath(kml), LatLonBox{}), "");
    const std::string text = ReadAll(kml);
    EXPECT_NE(text.find("<name>A&amp;B&lt;1&gt;</name>"), std::string::npos);
    EXPECT_NE(text.find("<href>A&amp;B&lt;1&gt;.png</href>"), std::string::npos);
    EXPECT_TRUE(WellFormedXml(kml));
    EXPECT_EQ(XmlEscape("a\"b'c"), "a&quot;b&apos;c");
}

}  // namespace
}  // namespace kv
