// GGA and RMC sentences carried in the logger rows.
#pragma once

#include <string>
#include <string_view>

namespace kv {

struct GgaFields {
    bool Ok = false;
    double Hdop = 0;
    int FixQuality = 0;
    int Satellites = 0;
    double Altitude = 0;         // m above mean sea level
    double GeoidSeparation = 0;  // m
};
GgaFields ParseGga(std::string_view sentence);

// What an imported reading takes from its two sentences: altitude and geoid separation from GGA
// (only when HasHeights: otherwise the reading keeps its own), speed over ground from RMC in the
// sentence's unit (0 when the sentence is not used).
struct ImportSentenceValues {
    bool HasHeights = false;
    float Altitude = 0.0f;             // m
    float HeightOverEllipsoid = 0.0f;  // m
    float SpeedOverGround = 0.0f;
};
ImportSentenceValues ReadImportSentences(std::string_view gga, std::string_view rmc);

// Export text of the five GGA columns / four RMC columns, or empty text.
std::string GgaColumns(std::string_view sentence);
std::string RmcColumns(std::string_view sentence);

}  // namespace kv
