// GGA and RMC sentences carried in the logger rows.
#pragma once

#include <string>
#include <string_view>

namespace kv {

class CMagRecord;

struct GgaFields {
    bool Ok = false;
    double Hdop = 0;
    int FixQuality = 0;
    int Satellites = 0;
    double Altitude = 0;           // m above mean sea level
    double GeoidSeparation = 0;    // m
};
GgaFields ParseGga(std::string_view sentence);

// Import-time reading: Altitude and HeightOverEllipsoid from GGA (untouched when not used),
// SpeedOverGround from RMC (0 when not used).
void ReadImportSentences(CMagRecord& record, std::string_view gga, std::string_view rmc);

// Export text of the five GGA columns / four RMC columns, or empty text.
std::string GgaColumns(std::string_view sentence);
std::string RmcColumns(std::string_view sentence);

}  // namespace kv
