// Filling an imported reading from its GGA and RMC sentences.
#pragma once

#include <string_view>

#include "common/Nmea.h"
#include "model/MagRecord.h"

namespace kv {

// Altitude and HeightOverEllipsoid from GGA (untouched when not used), SpeedOverGround from RMC
// (0 when not used). Returns what the sentences gave.
inline ImportSentenceValues ReadImportSentences(CMagRecord& record, std::string_view gga,
                                                std::string_view rmc) {
    const ImportSentenceValues v = ReadImportSentences(gga, rmc);
    if (v.HasHeights) {
        record.Altitude = v.Altitude;
        record.HeightOverEllipsoid = v.HeightOverEllipsoid;
    }
    record.SpeedOverGround = v.SpeedOverGround;
    return v;
}

}  // namespace kv
