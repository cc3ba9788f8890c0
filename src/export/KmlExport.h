// KML 2.2 ground overlay placing a picture of an image on the globe.
#pragma once

#include <string>
#include <vector>

namespace kv {

struct LatLonBox {
    double North = 0, South = 0, East = 0, West = 0;  // degrees
};

// The PNG beside a KML path: its extension replaced by ".png" (appended when none).
std::string KmlPicturePath(const std::string& kmlPath);

// Lines of the KML document for a picture path and its box (names XML-escaped).
std::vector<std::string> KmlLines(const std::string& picturePath, const LatLonBox& box);

// Writes the KML document beside the picture. Error text, empty on success.
std::string WriteKml(const std::string& kmlPath, const std::string& picturePath,
                     const LatLonBox& box);

}  // namespace kv
