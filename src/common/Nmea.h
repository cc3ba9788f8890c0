// GGA and RMC sentences carried in the logger rows.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kv {

// The checksum of a sentence: two upper-case hex digits of the XOR of the characters between
// '$' and '*' (`body` is that text).
std::string NmeaChecksum(std::string_view body);

// How a text in a row's GGA or RMC place reads as that sentence.
enum class SentenceState {
    Absent,         // empty, or not a sentence of that type from a known talker
    Usable,         // the right type and talker; its checksum, when it has one, is right
    WrongChecksum,  // a sentence whose checksum does not match its text: treated as absent
};
SentenceState GgaState(std::string_view sentence);
SentenceState RmcState(std::string_view sentence);

// The values of a usable GGA sentence; an empty field gives no value.
struct GgaFields {
    bool Ok = false;
    std::optional<double> Hdop;
    std::optional<int> FixQuality;
    std::optional<int> Satellites;
    std::optional<double> Altitude;         // m above mean sea level
    std::optional<double> GeoidSeparation;  // m
};
GgaFields ParseGga(std::string_view sentence);

// What an imported reading takes from its two sentences: altitude and geoid separation from a
// usable GGA (only when HasHeights: otherwise the reading keeps its own; an empty field gives
// 0), speed over ground from a usable RMC in the sentence's unit (0 when the sentence is not
// used or the field is empty).
struct ImportSentenceValues {
    bool HasHeights = false;
    float Altitude = 0.0f;             // m
    float HeightOverEllipsoid = 0.0f;  // m
    float SpeedOverGround = 0.0f;
    SentenceState Gga = SentenceState::Absent;  // how the two texts read as their sentences
    SentenceState Rmc = SentenceState::Absent;
};
ImportSentenceValues ReadImportSentences(std::string_view gga, std::string_view rmc);

// Export text of the five GGA columns (Hdop, FixQuality, SatellitesUsed, Altitude,
// HeightOverEllipsoid) and of the four RMC columns (SpeedOverGround, MagneticVariation,
// VariationDirection, ModeIndicator). A sentence that is not usable gives empty columns, and so
// does an empty field its own column.
std::string GgaColumns(std::string_view sentence);
std::string RmcColumns(std::string_view sentence);

}  // namespace kv
