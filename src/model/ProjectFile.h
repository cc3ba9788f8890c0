// The ".Mag" project file: the survey, the document's display settings and the colour settings of
// the four images, as a flat little-endian archive stream without signature or version.
//
// Texts carry a length prefix of 1, 3 or 7 bytes; the wide form (0xFF, 0xFFFE, length, UTF-16LE
// characters) is accepted on reading and converted to UTF-8, our 8-bit text on this platform
// (an unpaired surrogate becomes '?').
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/Progress.h"
#include "common/SafeFile.h"
#include "model/MagSurvey.h"

namespace kv {

// What the file keeps of one image: its colour table and gridding parameters.
struct ImageColorBlock {
    int PresenceCount = 0;       // grid rows when written; only zero / non-zero matters on reading
    int Resolution = 64;         // grid rows and columns
    int IdwPower = 2;            // inverse-distance power
    double ResampleSpace = 0.0;  // m
    std::vector<double> Levels;  // lower bound of each colour class
    std::vector<std::uint32_t> Colors;  // 0x00RRGGBB per class, same count as Levels
};

// What the file keeps of the document outside the survey.
struct ProjectDocSettings {
    bool DataPointEdit = false;
    bool Hide = false;
    bool ResetByBaseFlag = false;
    bool ResetByAutoLineFlag = false;
    bool MapOption = false;
    bool AdvancedEdit = false;
    bool ManualLineLeveling = false;
    int LinesPerPage = 4;                   // profile display
    double ProfileResampleSpace = 2.0;      // m, profile display
    double UpwardHeight = 10.0;             // m
    double DownwardHeight = 4.0;            // m
    std::array<ImageColorBlock, 4> Images;  // a block is read only when its PresenceCount != 0
};

// A project as read from a file.
struct ProjectContents {
    CMagSurvey Survey;
    ProjectDocSettings Settings;
    // False when the file stores no heading-calibration reading: the opener then keeps its own.
    bool HeadingCalStored = false;
};

// Fixed sizes of the blocks (without their texts), bytes.
inline constexpr std::size_t kSurveyHeaderBytes = 68;
inline constexpr std::size_t kAcquisitionFixedBytes = 180;
inline constexpr std::size_t kRecordFixedBytes = 104;
inline constexpr std::size_t kLineFixedBytes = 124;
inline constexpr std::size_t kDocSettingsBytes = 67;

// The whole project as file bytes.
std::vector<std::uint8_t> EncodeProject(const CMagSurvey& survey,
                                        const ProjectDocSettings& settings);

// Decodes file bytes into `out` (which should be freshly constructed). Applies the reading fixes
// and resolves each line's acquisition. Returns an error text saying what is wrong and where, or
// empty on success. Counts are checked against the bytes left before anything is allocated.
// Now and then (every 65536 readings) the progress hears the fraction of the bytes decoded and
// `consumed` their count: the bytes before it are not looked at again. A progress returning false
// stops the reading with kDecodeCancelled.
inline constexpr const char* kDecodeCancelled = "cancelled";
// With `fetch`, the bytes are filled as the decoding reaches them: fetch(n) fills at least the
// first n bytes and returns how many are filled (fewer when the rest cannot be read).
using ConsumedBytesFn = std::function<void(std::size_t bytesDone)>;
using FetchBytesFn = std::function<std::size_t(std::size_t bytesNeeded)>;
std::string DecodeProject(const std::uint8_t* data, std::size_t size, ProjectContents& out,
                          const ProgressFn& progress = {}, const ConsumedBytesFn& consumed = {},
                          const FetchBytesFn& fetch = {});

// Hands the file bytes to `sink` in chunks of about 1 MiB; false when the sink failed.
using ByteSink = std::function<bool(const std::uint8_t* data, std::size_t size)>;
bool WriteProjectStream(const CMagSurvey& survey, const ProjectDocSettings& settings,
                        const ByteSink& sink);

// Writes the project to `path` with WriteFileAtomically, so an existing file survives any
// failure or a cancel through the progress (fraction of the bytes written). Error text or empty.
// `written`, when given, receives the identity of the file put in place.
inline constexpr const char* kSaveCancelled = "Saving was cancelled.";
std::string WriteProjectFile(const std::string& path, const CMagSurvey& survey,
                             const ProjectDocSettings& settings, const ProgressFn& progress = {},
                             FileIdentity* written = nullptr);

// Bytes of the whole project file, as the writer will produce them.
std::uint64_t ProjectByteCount(const CMagSurvey& survey, const ProjectDocSettings& settings);

// Reads a project file into `out`. Error text naming the file, or empty on success. The
// optional progress receives the fraction done (0..1) and may cancel by returning false. The
// file is read as the decoding reaches it and its memory handed back behind it, so the peak
// stays near the survey's own size.
std::string ReadProjectFile(const std::string& path, ProjectContents& out,
                            const ProgressFn& progress = {});

// The length prefix of an 8-bit text of `length` characters (1, 3 or 7 bytes).
std::vector<std::uint8_t> TextLengthPrefix(std::size_t length);

}  // namespace kv
