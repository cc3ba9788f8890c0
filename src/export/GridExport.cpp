// Grid writers. The Surfer 6 ASCII grid ("DSAA") is node-registered: the first node of a row
// lies at xlo, the last at xhi; rows run from ylo (south) to yhi; 1.70141e38 marks a blank node.
#include "export/GridExport.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "common/Text.h"
#include "export/GisExport.h"
#include "export/TextExport.h"
#include "imaging/Gridding.h"

namespace kv {

namespace {

constexpr int kValuesPerLine = 10;  // Surfer's own line length for grid rows
constexpr int kDegreeDecimals = 8;

// Shortest text that reads back to the same number.
template <typename T>
std::string Shortest(T value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Nodes where the gridding placed them.
GridGeometry Frame(const CMagImage& image) {
    const int rows = image.GridRowCount();
    const int cols = rows ? static_cast<int>(image.Grid.front().size()) : 0;
    if (rows == 0 || cols == 0) return {};
    return GridNodes(image, rows, cols);
}

bool IsBlank(float v) {
    return v >= 1e30f;
}

std::vector<std::string> CornerLines(const CMagImage& image, const GridGeometry& f) {
    return {
        "Grid: " + image.Title,
        "Corner latitude (deg): " + FormatFixed(image.LatMin, kDegreeDecimals),
        "Corner longitude (deg): " + FormatFixed(image.LonMin, kDegreeDecimals),
        // East and North are the geodesic distance from the corner split by its azimuth: that
        // is the ellipsoidal azimuthal equidistant projection the ".prj" beside the grid holds.
        "East and North are metres from the corner along geodesics: the azimuthal equidistant "
        "projection centred on the corner, WGS 84, as in the .prj file beside the grid.",
        "Coordinate system: " + LocalPlaneProj4(image.LatMin, image.LonMin),
        "Nodes: " + std::to_string(f.Cols) + " columns x " + std::to_string(f.Rows) +
            " rows, spacing " + Shortest(f.StepE) + " m east, " + Shortest(f.StepN) + " m north.",
    };
}

bool Rectangular(const CMagImage& image, int cols) {
    return std::all_of(image.Grid.begin(), image.Grid.end(),
                       [cols](const auto& row) { return static_cast<int>(row.size()) == cols; });
}

}  // namespace

std::string WriteSurferGrid(const std::string& path, const CMagImage& image) {
    const GridGeometry f = Frame(image);
    if (f.Rows == 0 || f.Cols == 0 || !Rectangular(image, f.Cols))
        return "The image has no grid to export.";
    const bool anyValue = image.ValueMin <= image.ValueMax;
    std::vector<std::string> lines{
        "DSAA",
        std::to_string(f.Cols) + " " + std::to_string(f.Rows),
        Shortest(f.EastAt(0)) + " " + Shortest(f.EastAt(f.Cols - 1)),
        Shortest(f.NorthAt(0)) + " " + Shortest(f.NorthAt(f.Rows - 1)),
        anyValue ? Shortest(image.ValueMin) + " " + Shortest(image.ValueMax) : "0 0",
    };
    for (const auto& row : image.Grid) {
        std::string text;
        for (int c = 0; c < f.Cols; ++c) {
            if (!text.empty()) text += ' ';
            text += IsBlank(row[c]) ? "1.70141e+38" : Shortest(row[c]);
            if ((c + 1) % kValuesPerLine == 0 || c + 1 == f.Cols) {
                lines.push_back(std::move(text));
                text.clear();
            }
        }
        lines.emplace_back();  // Surfer separates rows by an empty line
    }
    if (std::string error = WriteTextLines(path, lines); !error.empty()) return error;
    return WriteTextLines(path + ".txt", CornerLines(image, f));
}

std::string WriteGridCsv(const std::string& path, const CMagImage& image) {
    const GridGeometry f = Frame(image);
    if (f.Rows == 0 || f.Cols == 0 || !Rectangular(image, f.Cols))
        return "The image has no grid to export.";
    std::vector<std::string> lines;
    for (const auto& text : CornerLines(image, f)) lines.push_back("# " + text);
    lines.push_back("East,North,Value");
    for (int r = 0; r < f.Rows; ++r)
        for (int c = 0; c < f.Cols; ++c) {
            const float v = image.Grid[r][c];
            if (IsBlank(v)) continue;
            lines.push_back(FormatFixed(f.EastAt(c), 3) + "," + FormatFixed(f.NorthAt(r), 3) + "," +
                            Shortest(v));
        }
    if (std::string error = WriteTextLines(path, lines); !error.empty()) return error;
    return WriteTextLines(path + ".txt", CornerLines(image, f));
}

}  // namespace kv
