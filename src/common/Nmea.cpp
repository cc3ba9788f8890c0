// The GNSS sentences the logger copies into every row, as NMEA 0183 writes them:
// "$" talker type "," field "," ... "*" checksum. Fields are counted by position, empty ones
// included: a receiver without a fix leaves its position, altitude and speed fields empty, and
// those give no value instead of letting the fields after them slide into their places. The
// checksum is verified when the sentence carries one; a sentence it rejects is not read.
#include "common/Nmea.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "common/Text.h"

namespace kv {

namespace {

// Talkers of the satellite systems and of their combination (GN): GPS, GLONASS, Galileo,
// BeiDou (GB, or BD in older receivers), QZSS.
constexpr std::string_view kTalkers[] = {"GN", "GP", "GL", "GA", "GB", "GQ", "BD"};
constexpr std::size_t kTalkerChars = 2;

constexpr std::size_t kFixQualityField = 6;
constexpr std::size_t kSatellitesField = 7;
constexpr std::size_t kHdopField = 8;
constexpr std::size_t kAltitudeField = 9;
constexpr std::size_t kGeoidSeparationField = 11;
constexpr std::size_t kSpeedField = 7;
constexpr std::size_t kModeField = 12;
constexpr std::size_t kKeptFields = 13;  // nothing beyond the RMC mode indicator is read

// Eight characters at a time and then folded: every import checks millions of sentences.
unsigned XorOf(std::string_view body) {
    std::uint64_t words = 0;
    std::size_t i = 0;
    for (; i + sizeof words <= body.size(); i += sizeof words) {
        std::uint64_t w = 0;
        std::memcpy(&w, body.data() + i, sizeof w);
        words ^= w;
    }
    words ^= words >> 32;
    words ^= words >> 16;
    words ^= words >> 8;
    unsigned sum = static_cast<unsigned>(words & 0xFFu);
    for (; i < body.size(); ++i) sum ^= static_cast<unsigned char>(body[i]);
    return sum;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Two hex digits (either case) equal to the XOR of the body; anything else after '*' is a
// damaged sentence.
bool ChecksumMatches(std::string_view body, std::string_view digits) {
    digits = TrimView(digits);
    if (digits.size() != 2) return false;
    const int high = HexValue(digits[0]), low = HexValue(digits[1]);
    return high >= 0 && low >= 0 && static_cast<unsigned>(high * 16 + low) == XorOf(body);
}

bool KnownTalker(std::string_view talker) {
    for (const std::string_view t : kTalkers)
        if (talker == t) return true;
    return false;
}

// The fields of one sentence by position (0 is the address), as trimmed views into its text.
class SentenceFields {
public:
    SentenceFields(std::string_view text, std::string_view type) {
        text = TrimView(text);
        if (text.empty() || text.front() != '$') return;
        std::string_view body = text.substr(1);
        if (const std::size_t star = body.find('*'); star != std::string_view::npos) {
            if (!ChecksumMatches(body.substr(0, star), body.substr(star + 1))) {
                state_ = SentenceState::WrongChecksum;
                return;
            }
            body = body.substr(0, star);
        }
        Split(body);
        const std::string_view address = (*this)[0];
        if (address.size() == kTalkerChars + type.size() && address.ends_with(type) &&
            KnownTalker(address.substr(0, kTalkerChars)))
            state_ = SentenceState::Usable;
    }

    SentenceState State() const { return state_; }
    bool Usable() const { return state_ == SentenceState::Usable; }

    // Field i, empty when the field is empty or the sentence ends before it.
    std::string_view operator[](std::size_t i) const {
        return i < count_ ? fields_[i] : std::string_view();
    }

    std::optional<double> Number(std::size_t i) const {
        const std::string_view f = (*this)[i];
        return f.empty() ? std::nullopt : std::optional<double>(ToDouble(f));
    }
    std::optional<int> Integer(std::size_t i) const {
        const std::string_view f = (*this)[i];
        return f.empty() ? std::nullopt : std::optional<int>(ToInt(f));
    }

private:
    // A byte loop: fields are a few characters long, shorter than a library search is worth
    // calling for.
    void Split(std::string_view body) {
        const char* const end = body.data() + body.size();
        for (const char* begin = body.data(); count_ < kKeptFields;) {
            const char* comma = begin;
            while (comma < end && *comma != ',') ++comma;
            fields_[count_++] =
                TrimView(std::string_view(begin, static_cast<std::size_t>(comma - begin)));
            if (comma == end) break;
            begin = comma + 1;
        }
    }

    SentenceState state_ = SentenceState::Absent;
    std::array<std::string_view, kKeptFields> fields_{};
    std::size_t count_ = 0;
};

std::string Column(const std::optional<double>& value, int decimals) {
    return value ? FormatFixed(*value, decimals) : std::string();
}

std::string Column(const std::optional<int>& value) {
    return value ? FormatInt(*value, 0) : std::string();
}

}  // namespace

std::string NmeaChecksum(std::string_view body) {
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02X", XorOf(body) & 0xFFu);
    return digits;
}

SentenceState GgaState(std::string_view sentence) {
    return SentenceFields(sentence, "GGA").State();
}

SentenceState RmcState(std::string_view sentence) {
    return SentenceFields(sentence, "RMC").State();
}

GgaFields ParseGga(std::string_view sentence) {
    GgaFields out;
    const SentenceFields f(sentence, "GGA");
    if (!f.Usable()) return out;
    out.Ok = true;
    out.Hdop = f.Number(kHdopField);
    out.FixQuality = f.Integer(kFixQualityField);
    out.Satellites = f.Integer(kSatellitesField);
    out.Altitude = f.Number(kAltitudeField);
    out.GeoidSeparation = f.Number(kGeoidSeparationField);
    return out;
}

ImportSentenceValues ReadImportSentences(std::string_view gga, std::string_view rmc) {
    ImportSentenceValues out;
    const SentenceFields g(gga, "GGA");
    out.Gga = g.State();
    if (g.Usable()) {
        out.HasHeights = true;
        out.Altitude = static_cast<float>(ToDouble(g[kAltitudeField]));
        out.HeightOverEllipsoid = static_cast<float>(ToDouble(g[kGeoidSeparationField]));
    }
    // The speed stays in the sentence's unit (knots).
    const SentenceFields r(rmc, "RMC");
    out.Rmc = r.State();
    if (r.Usable()) out.SpeedOverGround = static_cast<float>(ToDouble(r[kSpeedField]));
    return out;
}

std::string GgaColumns(std::string_view sentence) {
    const GgaFields f = ParseGga(sentence);
    return Column(f.Hdop, 3) + "," + Column(f.FixQuality) + "," + Column(f.Satellites) + "," +
           Column(f.Altitude, 2) + "," + Column(f.GeoidSeparation, 2);
}

std::string RmcColumns(std::string_view sentence) {
    const SentenceFields f(sentence, "RMC");
    if (!f.Usable()) return ",,,";
    // Magnetic variation is always written as 0.000 with a blank direction.
    return Column(f.Number(kSpeedField), 3) + ",0.000, ," + std::string(f[kModeField]);
}

}  // namespace kv
