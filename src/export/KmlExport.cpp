/*
 * Builds the KML 2.2 ground overlay that drapes a picture over a north-up latitude/longitude box,
 * and writes it as CR LF text. KmlPicturePath derives the picture's path from the KML path,
 * KmlLines builds the document text, and WriteKml hands those lines to WriteTextLines.
 */
#include "export/KmlExport.h"

#include <boost/filesystem.hpp>

#include "common/Text.h"
#include "export/TextExport.h"

namespace kv {

namespace {
constexpr int kDegreeDecimals = 8;
}  // namespace

std::string KmlPicturePath(const std::string& kmlPath) {
    boost::filesystem::path p(kmlPath);
    // "survey/map.kml" becomes "survey/map.png", and a path with no extension, such as
    // "survey/map", gets ".png" appended.
    p.replace_extension(".png");
    return p.string();
}

std::vector<std::string> KmlLines(const std::string& picturePath, const LatLonBox& box) {
    const boost::filesystem::path picture(picturePath);
    const std::string name = XmlEscape(picture.stem().string());
    // Only the file name goes into href, as a relative reference, so a reader finds the picture
    // only when it lies in the KML file's own folder, where KmlPicturePath places it. The stem
    // serves as the overlay's name.
    const std::string reference = XmlEscape(picture.filename().string());
    return {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
        "<kml xmlns=\"http://www.opengis.net/kml/2.2\" "
        "xmlns:gx=\"http://www.google.com/kml/ext/2.2\" "
        "xmlns:kml=\"http://www.opengis.net/kml/2.2\" xmlns:atom=\"http://www.w3.org/2005/Atom\">",
        "<GroundOverlay>",
        "<name>" + name + "</name>",
        "<description></description>",
        "<gx:balloonVisibility>1</gx:balloonVisibility>",
        "<Icon>",
        "<href>" + reference + "</href>",
        "<viewBoundScale>0.75</viewBoundScale>",
        "</Icon>",
        "<LatLonBox>",
        "<north>" + FormatFixed(box.North, kDegreeDecimals) + "</north>",
        "<south>" + FormatFixed(box.South, kDegreeDecimals) + "</south>",
        "<east>" + FormatFixed(box.East, kDegreeDecimals) + "</east>",
        "<west>" + FormatFixed(box.West, kDegreeDecimals) + "</west>",
        "<rotation>0</rotation>",
        "</LatLonBox>",
        "</GroundOverlay>",
        "</kml>",
        "\r\n",  // the closing line holds a line end of its own (CR LF, as text mode writes it)
    };
}

std::string WriteKml(const std::string& kmlPath, const std::string& picturePath,
                     const LatLonBox& box) {
    return WriteTextLines(kmlPath, KmlLines(picturePath, box));
}

}  // namespace kv
