/*
 * Tests the Surfer ASCII grid writer and the grid CSV writer on one small image. For the Surfer
 * grid it checks the header text and the corner sidecar file, then has gdalinfo and
 * gdallocationinfo confirm the size, extent, no-data value and node positions. An image with no
 * grid must be refused with a message and leave no file behind.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>

#include "export/ExportFixture.h"
#include "export/GridExport.h"

namespace kv {
namespace {

using namespace fixture;

// 4 x 4 nodes over 0..40 m east and 100..120 m north, the corner row partly blank.
CMagImage SmallImage() {
    CMagImage image;
    image.EastMin = 0;
    image.EastMax = 40;
    image.NorthMin = 100;
    image.NorthMax = 120;
    image.LatMin = -33.5;
    image.LonMin = 151.25;
    image.Title = "Total Field";
    // Grid[0] is the row at NorthMin and each row runs west to east, so the blank is node (0, 100)
    // and 48123.4 is node (30, 115). Nodes step by (max - min) / 4, which is 10 m east and 5 m
    // north.
    image.Grid = {
        {CMagImage::BlankValue, 1.5f, 2, 3}, {4, 5, 6, 7}, {8, 9, 10, 11}, {12, 13, 14, 48123.4f}};
    image.ValueMin = 1.5f;
    image.ValueMax = 48123.4f;
    return image;
}

TEST(SurferGrid, HeaderRowsAndBlanks) {
    ScratchFolder dir;
    const std::string path = dir.File("field.grd");
    ASSERT_EQ(WriteSurferGrid(path, SmallImage()), "");
    const std::string text = ReadAll(path);
    // The header holds columns and rows, then the east range 0..30, the north range 100..115 and
    // the value range. Rows follow from Grid[0]. The blank is written as 1.70141e+38, and each row
    // ends with an empty line.
    const std::string head =
        "DSAA\r\n4 4\r\n0 30\r\n100 115\r\n1.5 48123.4\r\n1.70141e+38 1.5 2 3\r\n\r\n4 ";
    EXPECT_EQ(text.substr(0, head.size()), head);
    const std::string side = ReadAll(path + ".txt");
    EXPECT_NE(side.find("Corner latitude (deg): -33.50000000"), std::string::npos);
    EXPECT_NE(side.find("Corner longitude (deg): 151.25000000"), std::string::npos);
}

// GDAL reads the grid: node-registered, so its cells reach half a step beyond the outer nodes
// (the last node row lies one step below NorthMax).
TEST(SurferGrid, GdalReadsSizeExtentAndBlank) {
    ScratchFolder dir;
    const std::string path = dir.File("field.grd");
    ASSERT_EQ(WriteSurferGrid(path, SmallImage()), "");
    const std::string info = CommandOutput("gdalinfo -stats '" + path + "' 2>&1");
    EXPECT_NE(info.find("Driver: GSAG"), std::string::npos) << info;
    EXPECT_NE(info.find("Size is 4, 4"), std::string::npos) << info;
    // Origin -5 is 0 minus half the 10 m step, and 117.5 is 115 plus half the 5 m step.
    EXPECT_NE(info.find("Origin = (-5.000000000000000,117.500000000000000)"), std::string::npos)
        << info;
    EXPECT_NE(info.find("Pixel Size = (10.000000000000000,-5.000000000000000)"), std::string::npos)
        << info;
    EXPECT_NE(info.find("NoData Value=1.70141"), std::string::npos) << info;
    EXPECT_NE(info.find("Minimum=1.500"), std::string::npos) << info;  // the blank is no value
    const std::string corner =
        CommandOutput("gdallocationinfo -valonly -geoloc '" + path + "' 0 100 2>&1");
    // gdallocationinfo at (0, 100) returns the blank value, which shows that the first written row
    // lies at NorthMin.
    EXPECT_EQ(corner.substr(0, 11), "1.70141e+38") << corner;
    const std::string top =
        CommandOutput("gdallocationinfo -valonly -geoloc '" + path + "' 30 115 2>&1");
    EXPECT_EQ(top.substr(0, 7), "48123.4") << top;
}

TEST(GridCsv, NodesWithCornerInTheHeader) {
    ScratchFolder dir;
    const std::string path = dir.File("field.csv");
    ASSERT_EQ(WriteGridCsv(path, SmallImage()), "");
    const std::string text = ReadAll(path);
    EXPECT_EQ(text.substr(0, 6), "# Grid");
    EXPECT_NE(text.find("# Corner latitude (deg): -33.50000000\r\n"), std::string::npos);
    // Rows give east and north with three decimals. Node (0, 100) is blank, so the first row is
    // node (10, 100).
    EXPECT_NE(text.find("East,North,Value\r\n10.000,100.000,1.5\r\n20.000,100.000,2\r\n"),
              std::string::npos);
    EXPECT_EQ(text.find("1.70141"), std::string::npos);  // blanks are left out
    EXPECT_NE(text.find("30.000,115.000,48123.4\r\n"), std::string::npos);
}

TEST(GridExport, NoGridIsReported) {
    ScratchFolder dir;
    // A default CMagImage has no grid, and both writers return the same message.
    EXPECT_EQ(WriteSurferGrid(dir.File("x.grd"), CMagImage{}), "The image has no grid to export.");
    EXPECT_EQ(WriteGridCsv(dir.File("x.csv"), CMagImage{}), "The image has no grid to export.");
    EXPECT_FALSE(Exists(dir.File("x.grd")));
}

}  // namespace
}  // namespace kv
