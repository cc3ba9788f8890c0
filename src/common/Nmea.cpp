// The GNSS sentences the logger copies into every row. Empty fields vanish when a sentence is
// split, so field indexes count only the non-empty fields before them; a field beyond the end of
// a short sentence reads as empty text.
#include "common/Nmea.h"

#include "common/Text.h"
#include "common/TextPieces.h"

namespace kv {

namespace {

constexpr std::string_view kGgaPrefix = "$GNGGA";
constexpr std::string_view kRmcPrefix = "$GNRMC";
constexpr std::size_t kGgaMinPieces =
    13;  // a GGA text of this many pieces is read whatever its prefix
constexpr std::size_t kRmcMinPieces = 14;        // likewise for RMC at import
constexpr std::size_t kRmcExportMinPieces = 12;  // export needs the prefix and this many
constexpr std::size_t kFixQualityPiece = 6;
constexpr std::size_t kSatellitesPiece = 7;
constexpr std::size_t kHdopPiece = 8;
constexpr std::size_t kAltitudePiece = 9;
constexpr std::size_t kGeoidSeparationPiece = 11;
constexpr std::size_t kSpeedPiece = 7;
constexpr std::size_t kKeptPieces = 12;  // no field beyond index 11 is read

// The first pieces of a sentence as views, and how many pieces it has in all.
using SentencePieces = TextPieces<kKeptPieces>;
// RMC pieces read at import: nothing beyond the speed.
using RmcImportPieces = TextPieces<kSpeedPiece + 1>;

bool GgaUsable(std::string_view sentence, const SentencePieces& pieces) {
    return sentence.starts_with(kGgaPrefix) || pieces.Count() >= kGgaMinPieces;
}

}  // namespace

GgaFields ParseGga(std::string_view sentence) {
    GgaFields out;
    SentencePieces pieces;
    pieces.SplitNmea(sentence);
    if (!GgaUsable(sentence, pieces)) return out;
    out.Ok = true;
    out.Hdop = ToDouble(pieces[kHdopPiece]);
    out.FixQuality = ToInt(pieces[kFixQualityPiece]);
    out.Satellites = ToInt(pieces[kSatellitesPiece]);
    out.Altitude = ToDouble(pieces[kAltitudePiece]);
    out.GeoidSeparation = ToDouble(pieces[kGeoidSeparationPiece]);
    return out;
}

ImportSentenceValues ReadImportSentences(std::string_view gga, std::string_view rmc) {
    ImportSentenceValues out;
    SentencePieces ggaPieces;
    ggaPieces.SplitNmea(gga);
    if (GgaUsable(gga, ggaPieces)) {
        out.HasHeights = true;
        out.Altitude = static_cast<float>(ToDouble(ggaPieces[kAltitudePiece]));
        out.HeightOverEllipsoid = static_cast<float>(ToDouble(ggaPieces[kGeoidSeparationPiece]));
    }
    RmcImportPieces rmcPieces;
    rmcPieces.SplitNmea(rmc);
    const bool rmcUsable = rmc.starts_with(kRmcPrefix) || rmcPieces.Count() >= kRmcMinPieces;
    // The speed stays in the sentence's unit (knots).
    if (rmcUsable) out.SpeedOverGround = static_cast<float>(ToDouble(rmcPieces[kSpeedPiece]));
    return out;
}

std::string GgaColumns(std::string_view sentence) {
    const GgaFields f = ParseGga(sentence);
    if (!f.Ok) return {};
    return FormatFixed(f.Hdop, 3) + "," + FormatInt(f.FixQuality, 0) + "," +
           FormatInt(f.Satellites, 0) + "," + FormatFixed(f.Altitude, 2) + "," +
           FormatFixed(f.GeoidSeparation, 2);
}

std::string RmcColumns(std::string_view sentence) {
    if (!sentence.starts_with(kRmcPrefix)) return {};
    const std::vector<std::string> pieces = SplitNmea(sentence);
    if (pieces.size() < kRmcExportMinPieces) return {};
    // Magnetic variation is always written as 0.000 with a blank direction; the mode column
    // takes the last piece, which is the checksum when the sentence carries one.
    return FormatFixed(ToDouble(pieces[kSpeedPiece]), 3) + ",0.000, ," + pieces.back();
}

}  // namespace kv
