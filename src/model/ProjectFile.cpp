/*
 * Converts a survey and its document settings to and from the binary project layout, either whole
 * in memory or streamed to a sink. Writing and reading walk the same order: survey header,
 * heading-calibration records, each acquisition's head and then its records, a line count and the
 * lines, the document settings, and then one colour table for each image whose presence count is
 * nonzero. Each Put function has a Get twin that loads the same fields in the same order, so a
 * layout change must be made in both and in ProjectByteCount. The reader checks every count
 * against the least bytes one item can take, names the failing place in its error text, and
 * reports progress as records are read.
 */
#include "model/ProjectFile.h"

#include <cstring>
#include <string_view>

#include "common/HugePages.h"
#include "common/TextEncoding.h"
#include "model/ArchiveStream.h"

namespace kv {

namespace {

// Defaults the reader substitutes for values it treats as unset: a split gap below 1, a survey
// setting or continuation height of 0, and a minimum line length of 0 or below.
constexpr int kDefaultSplitGapMinutes = 60;
constexpr double kDefaultSurveySetting = 5.0;
constexpr double kDefaultMinLineLength = 20.0;  // m
constexpr double kDefaultUpwardHeight = 10.0;   // m
constexpr double kDefaultDownwardHeight = 4.0;  // m
constexpr std::size_t kMinTextBytes = 1;        // an empty text is its one-byte length
// The least bytes a record can take: its fixed part plus two empty sentence texts. It is passed to
// CheckCount as the size of one record.
constexpr std::size_t kMinRecordBytes = kRecordFixedBytes + 2 * kMinTextBytes;
constexpr std::size_t kMinAcquisitionBytes = kAcquisitionFixedBytes + 4 * kMinTextBytes;
constexpr std::size_t kMinLineBytes = kLineFixedBytes + kMinTextBytes;
// Resolution, IDW power, resample space and level count, which GetImageBlock takes before the
// levels.
constexpr std::size_t kImageBlockFixedBytes = 20;
constexpr std::size_t kLevelBytes = 12;           // level value and 32-bit colour
constexpr std::int32_t kProgressRecords = 65536;  // readings between progress reports
// A first byte of 0xFF therefore starts a longer prefix, which GetText reads; a value of 0 to 254
// is the length itself.
constexpr std::uint8_t kShortTextLimit = 0xFF;    // a length byte below it is the whole prefix

// Bytes decoded so far; false stops the reading.
using DecodeProgress = std::function<bool(std::size_t bytesDone)>;

std::int32_t Int32Of(bool flag) {
    return flag ? 1 : 0;
}
std::uint8_t ByteOf(bool flag) {
    return flag ? 1 : 0;
}

// ---- writing ----

// Two texts of plain ASCII are stored in the file's own form: their bytes go out as they are.
void PutSentences(ArchiveWriter& w, const RecordArray& records, const CMagRecord& r) {
    // When both sentences are ASCII, the store's encoded bytes are already the file's two
    // length-prefixed texts and are copied in one block. An empty encoded form is written as two
    // zero length bytes, that is, two empty texts.
    const SentencePair pair = records.Sentences.Get(r.SentencesAt);
    if (IsAscii(pair.Gga) && IsAscii(pair.Rmc)) {
        const std::string_view encoded = records.Sentences.Encoded(r.SentencesAt);
        if (encoded.empty())
            w.PutZeros(2);
        else
            std::memcpy(w.Reserve(encoded.size()), encoded.data(), encoded.size());
        return;
    }
    w.PutText(pair.Gga);
    w.PutText(pair.Rmc);
}

void PutRecord(ArchiveWriter& w, const RecordArray& records, const CMagRecord& r) {
    // The fields are stored in the order that GetRecord loads them; MagValid is the last fixed
    // byte, and the sentences follow it.
    std::uint8_t* p = w.Reserve(kRecordFixedBytes);
    p = Store(p, r.LocalX);
    p = Store(p, r.LocalY);
    p = Store(p, r.HeightOverEllipsoid);
    p = Store(p, r.Altitude);
    p = Store(p, r.SpeedOverGround);
    p = Store(p, r.Acceleration);
    p = Store(p, r.Track);
    p = Store(p, r.TimeSeconds);
    p = Store(p, r.Milliseconds);
    p = Store(p, r.Latitude);
    p = Store(p, r.Longitude);
    p = Store(p, r.Mag);
    p = Store(p, r.Base);
    p = Store(p, r.FltMag);
    for (float v : {r.CompassX, r.CompassY, r.CompassZ, r.GyroscopeX, r.GyroscopeY, r.GyroscopeZ,
                    r.AccelerometerX, r.AccelerometerY, r.AccelerometerZ})
        p = Store(p, v);
    p = Store(p, r.ImuTemperature);
    Store(p, ByteOf(r.MagValid));
    PutSentences(w, records, r);
}

void PutSurveyHeader(ArchiveWriter& w, const CMagSurvey& s) {
    w.Put<std::int32_t>(s.SplitGapMinutes);
    // The counts are cast to int32 here; the reader uses them to know how many heading records and
    // acquisitions follow.
    w.Put<std::int32_t>(static_cast<std::int32_t>(s.Acquisitions.size()));
    w.Put<std::int32_t>(static_cast<std::int32_t>(s.HeadingCalRecords.size()));
    w.Put<std::int32_t>(s.CurrentAcq);
    w.Put<std::int32_t>(s.PlotType);
    for (double v :
         {s.BaseCorrectedOffset, s.CutoffFrequency, s.SurveySetting, s.RefLatitude, s.RefLongitude})
        w.Put(v);
    w.PutBool(s.BackgroundRemoved);
    w.PutBool(s.RemoveMedian);
    // Padding after the two flags, which the reader does not load.
    w.PutZeros(2 + 4);
}

void PutAcquisition(ArchiveWriter& w, const CMagAcq& a) {
    // The record count goes in the third slot; GetAcquisitionHead reads it back and passes it to
    // GetRecords.
    for (int v : {a.Reserved2, a.Reserved3, static_cast<int>(a.Records.size()), a.BaseMode,
                  a.LevelSource, a.Reserved1, a.AutoLineMethod})
        w.Put<std::int32_t>(v);
    w.Put(a.SampleRate);
    w.Put(a.BaseSampleRate);
    w.PutZeros(2 * 4);
    for (double v : {a.MedianReadSpace, a.AzimuthDiff, a.MinReadSpace, a.MinLineLength}) w.Put(v);
    for (double v : a.ImportStats) w.Put(v);
    w.PutText(a.Text1);
    w.PutText(a.Name);
    w.PutText(a.Text2);
    w.PutText(a.Text3);
    w.Put<std::int32_t>(a.CsvFormat);
    w.Put<std::int32_t>(Int32Of(a.HasBase));
    w.PutBool(a.RecordsDeleted);
    // Zero padding after the flag, left unread by GetAcquisitionHead.
    w.PutZeros(3 + 4 + 4 * 8);
    for (const CMagRecord& r : a.Records) PutRecord(w, a.Records, r);
}

void PutLine(ArchiveWriter& w, const SurveyLine& l) {
    w.PutText(l.Name);
    for (int v : {l.AcqIndex, l.StartIndex, l.EndIndex}) w.Put<std::int32_t>(v);
    for (double v :
         {l.MedianMag, l.MeanMag, l.Azimuth, l.Length, l.MidY, l.MidX, l.NextLineDistance})
        w.Put(v);
    w.Put<std::int32_t>(l.EnabledCount);
    w.Put<std::int32_t>(l.DirectionSign);
    w.Put(l.LevelCorrection);
    w.Put(l.ResampleSpace);
    w.PutZeros(2 * 8);
    // Written as a 32-bit value; GetLine treats only 1 as reversed.
    w.Put<std::int32_t>(Int32Of(l.Reversed));
    w.PutZeros(4 + 8);
}

void PutDocSettings(ArchiveWriter& w, const ProjectDocSettings& d) {
    for (bool v : {d.DataPointEdit, d.Hide, d.ResetByBaseFlag, d.ResetByAutoLineFlag, d.MapOption,
                   d.AdvancedEdit, d.ManualLineLeveling})
        w.PutBool(v);
    w.Put<std::int32_t>(d.LinesPerPage);
    w.Put(d.ProfileResampleSpace);
    w.Put(d.UpwardHeight);
    w.Put(d.DownwardHeight);
    // Only the presence counts go here. The image blocks themselves come after the settings, and
    // only for images with a nonzero count.
    for (const ImageColorBlock& img : d.Images) w.Put<std::int32_t>(img.PresenceCount);
    w.PutZeros(2 * 8);
}

void PutImageBlock(ArchiveWriter& w, const ImageColorBlock& img) {
    w.Put<std::int32_t>(img.Resolution);
    w.Put<std::int32_t>(img.IdwPower);
    w.Put(img.ResampleSpace);
    w.Put<std::int32_t>(static_cast<std::int32_t>(img.Levels.size()));
    for (std::size_t i = 0; i < img.Levels.size(); ++i) {
        w.Put(img.Levels[i]);
        // Each level is paired with a colour. A level without a matching colour gets 0, and
        // colours beyond the number of levels are not written.
        w.Put<std::uint32_t>(i < img.Colors.size() ? img.Colors[i] : 0u);
    }
}

void PutProject(ArchiveWriter& w, const CMagSurvey& s, const ProjectDocSettings& d) {
    PutSurveyHeader(w, s);
    for (const CMagRecord& r : s.HeadingCalRecords) PutRecord(w, s.HeadingCalRecords, r);
    for (const CMagAcq& a : s.Acquisitions) PutAcquisition(w, a);
    w.Put<std::int32_t>(static_cast<std::int32_t>(s.Lines.size()));
    for (const SurveyLine& l : s.Lines) PutLine(w, l);
    PutDocSettings(w, d);
    for (const ImageColorBlock& img : d.Images)
        if (img.PresenceCount != 0) PutImageBlock(w, img);
}

// ---- reading ----

// The two sentences of a record. Two short texts of plain ASCII are already in the store's form
// and are copied as they are; any other text is converted to UTF-8 first.
bool GetSentences(ArchiveReader& in, RecordArray& records, CMagRecord& r) {
    // The largest pair with one-byte prefixes: 2 + 2 × 254 = 510 bytes.
    constexpr std::size_t kShortPairBytes = 2 + 2 * (kShortTextLimit - 1);
    const std::size_t left = in.Remaining();
    if (!in.Ensure(kShortPairBytes)) return false;
    const std::uint8_t* p = in.Next();
    const auto text = [p](std::size_t at, std::size_t n) {
        return std::string_view(reinterpret_cast<const char*>(p) + at, n);
    };
    // The fast path is taken only when both length bytes are short and the whole pair lies within
    // `left`. For example, p[0] = 3 (GGA "abc") and p[4] = 2 (RMC "de") give n = 2 + 3 + 2 = 7
    // bytes, which are taken as they are.
    if (left >= 2 && p[0] < kShortTextLimit) {
        const std::size_t gga = p[0];
        if (left >= 2 + gga && p[1 + gga] < kShortTextLimit) {
            const std::size_t n = 2 + gga + p[1 + gga];
            if (left >= n && IsAscii(text(1, gga)) && IsAscii(text(2 + gga, n - 2 - gga))) {
                r.SentencesAt = records.Sentences.AddEncoded(in.Take(n), n);
                return true;
            }
        }
    }
    std::string gga, rmc;
    if (!in.GetText(gga) || !in.GetText(rmc)) return false;
    r.SentencesAt = records.Sentences.Add(gga, rmc);
    return true;
}

bool GetRecord(ArchiveReader& in, RecordArray& records, CMagRecord& r) {
    // Fields are loaded in PutRecord's order; the pointer is advanced past each one.
    const std::uint8_t* p = in.Take(kRecordFixedBytes);
    if (!p) return false;
    p = Load(p, r.LocalX);
    p = Load(p, r.LocalY);
    p = Load(p, r.HeightOverEllipsoid);
    p = Load(p, r.Altitude);
    p = Load(p, r.SpeedOverGround);
    p = Load(p, r.Acceleration);
    p = Load(p, r.Track);
    p = Load(p, r.TimeSeconds);
    p = Load(p, r.Milliseconds);
    p = Load(p, r.Latitude);
    p = Load(p, r.Longitude);
    p = Load(p, r.Mag);
    p = Load(p, r.Base);
    p = Load(p, r.FltMag);
    for (float* v : {&r.CompassX, &r.CompassY, &r.CompassZ, &r.GyroscopeX, &r.GyroscopeY,
                     &r.GyroscopeZ, &r.AccelerometerX, &r.AccelerometerY, &r.AccelerometerZ})
        p = Load(p, *v);
    p = Load(p, r.ImuTemperature);
    r.MagValid = *p != 0;
    return GetSentences(in, records, r);
}

// For example, Where("X", "record 5 of acquisition 0") gives "X (record 5 of acquisition 0)".
std::string Where(const std::string& reason, const std::string& place) {
    return reason + " (" + place + ")";
}

// Reads `count` records; with `box`, widens it by their positions on the way.
bool GetRecords(ArchiveReader& in, RecordArray& records, std::int32_t count,
                const std::string& owner, const DecodeProgress& progress, std::string& error,
                PositionBox* box = nullptr) {
    // The count is checked against the least size of a record before any memory is reserved for
    // it.
    if (!in.CheckCount(count, kMinRecordBytes, "record count")) {
        error = Where(in.Error(), owner);
        return false;
    }
    records.clear();
    // Reserved, not filled: the records take memory as they are read, while the file's pages
    // they come from are handed back.
    records.reserve(static_cast<std::size_t>(count));
    AdviseHugePages(records.data(), records.capacity() * sizeof(CMagRecord));
    // At most the rest of the file is text (and the store's one leading byte); pages the text
    // never reaches cost nothing, and what is left over is given back at the end.
    records.Sentences.Reserve(in.Remaining() - static_cast<std::size_t>(count) * kRecordFixedBytes +
                              1);
    for (std::int32_t i = 0; i < count; ++i) {
        CMagRecord& r = records.emplace_back();
        if (!GetRecord(in, records, r)) {
            error = Where(in.Error(), "record " + std::to_string(i) + " of " + owner);
            return false;
        }
        if (box) box->Add(r.Latitude, r.Longitude);
        // Progress is reported after every 65536th record. If the callback returns false, the read
        // stops with kDecodeCancelled.
        if (progress && (i + 1) % kProgressRecords == 0 && !progress(in.Consumed())) {
            error = kDecodeCancelled;
            return false;
        }
    }
    records.Sentences.ShrinkToFit();
    return true;
}

// Counts that drive the reading and are not kept in the survey itself.
struct SurveyHeader {
    std::int32_t AcqCount = 0;
    std::int32_t HeadingCount = 0;
};

bool GetSurveyHeader(ArchiveReader& in, CMagSurvey& s, SurveyHeader& h) {
    // Loads in PutSurveyHeader's order; the trailing padding is not read.
    const std::uint8_t* p = in.Take(kSurveyHeaderBytes);
    if (!p) return false;
    std::int32_t v = 0;
    p = Load(p, v);
    s.SplitGapMinutes = v < 1 ? kDefaultSplitGapMinutes : v;
    p = Load(p, h.AcqCount);
    p = Load(p, h.HeadingCount);
    p = Load(p, v);
    s.CurrentAcq = v;
    p = Load(p, v);
    s.PlotType = v;
    for (double* d : {&s.BaseCorrectedOffset, &s.CutoffFrequency, &s.SurveySetting, &s.RefLatitude,
                      &s.RefLongitude})
        p = Load(p, *d);
    if (s.SurveySetting == 0.0) s.SurveySetting = kDefaultSurveySetting;
    s.BackgroundRemoved = p[0] != 0;
    s.RemoveMedian = p[1] != 0;
    return true;
}

// One acquisition block without its records; R is returned for the caller to check and read.
bool GetAcquisitionHead(ArchiveReader& in, CMagAcq& a, std::int32_t& recordCount) {
    // The fixed part before the four texts; PutAcquisition writes the same fields, followed by the
    // texts and then the rest of kAcquisitionFixedBytes.
    const std::uint8_t* p = in.Take(132);
    if (!p) return false;
    // Receives the eight padding bytes, which are discarded.
    std::int32_t reserved[2];
    for (int* v : {&a.Reserved2, &a.Reserved3, &recordCount, &a.BaseMode, &a.LevelSource,
                   &a.Reserved1, &a.AutoLineMethod})
        p = Load(p, *v);
    p = Load(p, a.SampleRate);
    p = Load(p, a.BaseSampleRate);
    p = Load(p, reserved);
    for (double* v : {&a.MedianReadSpace, &a.AzimuthDiff, &a.MinReadSpace, &a.MinLineLength})
        p = Load(p, *v);
    for (double& v : a.ImportStats) p = Load(p, v);
    if (!in.GetText(a.Text1) || !in.GetText(a.Name) || !in.GetText(a.Text2) || !in.GetText(a.Text3))
        return false;
    p = in.Take(kAcquisitionFixedBytes - 132);
    if (!p) return false;
    std::int32_t hasBase = 0;
    p = Load(p, a.CsvFormat);
    p = Load(p, hasBase);
    // Only 1 counts as true; any other stored value reads as false.
    a.HasBase = hasBase == 1;
    a.RecordsDeleted = *p != 0;
    if (a.MinLineLength <= 0.0) a.MinLineLength = kDefaultMinLineLength;
    return true;
}

bool GetLine(ArchiveReader& in, SurveyLine& l) {
    // The name text comes before the line's fixed fields, as in PutLine.
    if (!in.GetText(l.Name)) return false;
    const std::uint8_t* p = in.Take(kLineFixedBytes);
    if (!p) return false;
    for (int* v : {&l.AcqIndex, &l.StartIndex, &l.EndIndex}) p = Load(p, *v);
    for (double* v :
         {&l.MedianMag, &l.MeanMag, &l.Azimuth, &l.Length, &l.MidY, &l.MidX, &l.NextLineDistance})
        p = Load(p, *v);
    p = Load(p, l.EnabledCount);
    p = Load(p, l.DirectionSign);
    p = Load(p, l.LevelCorrection);
    p = Load(p, l.ResampleSpace);
    // Skips the padding that PutLine writes as zeros.
    p += 2 * 8;
    std::int32_t reversed = 0;
    Load(p, reversed);
    l.Reversed = reversed == 1;
    return true;
}

// The line's acquisition: AcqIndex, or CurrentAcq for a negative one. A line resolved to an
// acquisition records that position; a line whose records lie outside its acquisition is left
// without one, so nothing indexes past the records.
void ResolveLine(SurveyLine& l, const std::vector<CMagAcq*>& acqs, int currentAcq) {
    // For example, AcqIndex −1 with CurrentAcq 2 gives index 2. If 2 is not below acqs.size(), the
    // line is attached to nullptr but still carries index 2.
    const int index = l.AcqIndex < 0 ? currentAcq : l.AcqIndex;
    const bool inList = index >= 0 && index < static_cast<int>(acqs.size());
    AttachLine(l, inList ? acqs[static_cast<std::size_t>(index)] : nullptr, index);
}

bool GetDocSettings(ArchiveReader& in, ProjectDocSettings& d) {
    // The seven flags are one byte each, in PutDocSettings' order. Zero heights are then replaced
    // by 10 m and 4 m.
    const std::uint8_t* p = in.Take(kDocSettingsBytes);
    if (!p) return false;
    for (bool* v : {&d.DataPointEdit, &d.Hide, &d.ResetByBaseFlag, &d.ResetByAutoLineFlag,
                    &d.MapOption, &d.AdvancedEdit, &d.ManualLineLeveling})
        *v = *p++ != 0;
    p = Load(p, d.LinesPerPage);
    p = Load(p, d.ProfileResampleSpace);
    p = Load(p, d.UpwardHeight);
    p = Load(p, d.DownwardHeight);
    for (ImageColorBlock& img : d.Images) p = Load(p, img.PresenceCount);
    if (d.UpwardHeight == 0.0) d.UpwardHeight = kDefaultUpwardHeight;
    if (d.DownwardHeight == 0.0) d.DownwardHeight = kDefaultDownwardHeight;
    return true;
}

bool GetImageBlock(ArchiveReader& in, ImageColorBlock& img) {
    const std::uint8_t* p = in.Take(kImageBlockFixedBytes);
    if (!p) return false;
    std::int32_t n = 0;
    p = Load(p, img.Resolution);
    p = Load(p, img.IdwPower);
    p = Load(p, img.ResampleSpace);
    Load(p, n);
    // The count is checked before its n × 12 bytes are taken. Levels and colours are both sized to
    // n, so they always have the same length after reading.
    if (!in.CheckCount(n, kLevelBytes, "colour level count")) return false;
    p = in.Take(static_cast<std::size_t>(n) * kLevelBytes);
    if (!p) return false;
    img.Levels.resize(static_cast<std::size_t>(n));
    img.Colors.resize(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) {
        p = Load(p, img.Levels[static_cast<std::size_t>(i)]);
        p = Load(p, img.Colors[static_cast<std::size_t>(i)]);
    }
    return true;
}

std::string DecodeSurvey(ArchiveReader& in, ProjectContents& out, const DecodeProgress& progress) {
    CMagSurvey& s = out.Survey;
    SurveyHeader h;
    if (!GetSurveyHeader(in, s, h)) return Where(in.Error(), "survey header");
    // A count of zero reads no heading records and leaves HeadingCalStored untouched.
    if (h.HeadingCount > 0) {
        std::string error;
        if (!GetRecords(in, s.HeadingCalRecords, h.HeadingCount, "the heading calibration",
                        progress, error))
            return error;
        out.HeadingCalStored = true;
    } else if (h.HeadingCount < 0) {
        // Called only for its error text, since a negative count always fails here.
        in.CheckCount(h.HeadingCount, kMinRecordBytes, "heading-calibration record count");
        return Where(in.Error(), "survey header");
    }
    if (!in.CheckCount(h.AcqCount, kMinAcquisitionBytes, "acquisition count"))
        return Where(in.Error(), "survey header");
    std::vector<CMagAcq*> acqs;
    acqs.reserve(static_cast<std::size_t>(h.AcqCount));
    // The box of the positions, seen as they are read: the first map drawing then confirms the
    // local offsets in one pass.
    PositionBox box;
    for (std::int32_t i = 0; i < h.AcqCount; ++i) {
        const std::string owner = "acquisition " + std::to_string(i);
        CMagAcq& a = s.Acquisitions.emplace_back();
        acqs.push_back(&a);
        std::int32_t recordCount = 0;
        if (!GetAcquisitionHead(in, a, recordCount)) return Where(in.Error(), owner);
        std::string error;
        if (!GetRecords(in, a.Records, recordCount, owner, progress, error, &box)) return error;
    }
    // BoxGuess is set only when at least one position was read.
    if (!box.Empty()) s.BoxGuess = box;
    std::int32_t lineCount = 0;
    if (!in.Get(lineCount) || !in.CheckCount(lineCount, kMinLineBytes, "line count"))
        return Where(in.Error(), "line list");
    // The lines are sized first and read in place. Each line is resolved against the acquisitions
    // as soon as it is read.
    s.Lines.resize(static_cast<std::size_t>(lineCount));
    for (std::int32_t i = 0; i < lineCount; ++i) {
        SurveyLine& l = s.Lines[static_cast<std::size_t>(i)];
        if (!GetLine(in, l)) return Where(in.Error(), "line " + std::to_string(i));
        ResolveLine(l, acqs, s.CurrentAcq);
    }
    return {};
}

}  // namespace

std::vector<std::uint8_t> TextLengthPrefix(std::size_t length) {
    // Writes a text of `length` spaces and cuts those spaces off, leaving only the prefix bytes
    // that PutText would put before such a text.
    ArchiveWriter w({}, 16);
    w.PutText(std::string(length, ' '));
    std::vector<std::uint8_t> bytes = w.TakeBytes();
    bytes.resize(bytes.size() - length);
    return bytes;
}

// Predicts the encoded size by walking the same layout as PutProject. It must change whenever any
// Put function's byte count changes.
std::uint64_t ProjectByteCount(const CMagSurvey& survey, const ProjectDocSettings& settings) {
    const auto arrayBytes = [](const RecordArray& records) {
        std::uint64_t bytes = records.size() * std::uint64_t{kRecordFixedBytes};
        for (const CMagRecord& r : records) {
            const SentencePair pair = records.Sentences.Get(r.SentencesAt);
            bytes += ArchiveWriter::TextBytes(pair.Gga) + ArchiveWriter::TextBytes(pair.Rmc);
        }
        return bytes;
    };
    // The fixed parts are the header, the 32-bit line count and the document settings.
    std::uint64_t n = kSurveyHeaderBytes + sizeof(std::int32_t) + kDocSettingsBytes;
    n += arrayBytes(survey.HeadingCalRecords);
    for (const CMagAcq& a : survey.Acquisitions) {
        n += kAcquisitionFixedBytes;
        for (const std::string* t : {&a.Text1, &a.Name, &a.Text2, &a.Text3})
            n += ArchiveWriter::TextBytes(*t);
        n += arrayBytes(a.Records);
    }
    for (const SurveyLine& l : survey.Lines)
        n += kLineFixedBytes + ArchiveWriter::TextBytes(l.Name);
    for (const ImageColorBlock& img : settings.Images)
        if (img.PresenceCount != 0) n += kImageBlockFixedBytes + img.Levels.size() * kLevelBytes;
    return n;
}

std::vector<std::uint8_t> EncodeProject(const CMagSurvey& survey,
                                        const ProjectDocSettings& settings) {
    ArchiveWriter w;
    PutProject(w, survey, settings);
    return w.TakeBytes();
}

std::string DecodeProject(const std::uint8_t* data, std::size_t size, ProjectContents& out,
                          const ProgressFn& progress, const ConsumedBytesFn& consumed,
                          const FetchBytesFn& fetch) {
    ArchiveReader in(data, size, fetch);
    DecodeProgress report;
    if (progress || consumed)
        report = [&](std::size_t done) {
            if (consumed) consumed(done);
            return Report(progress, static_cast<double>(done) / static_cast<double>(size));
        };
    std::string error = DecodeSurvey(in, out, report);
    if (!error.empty()) return error;
    // The settings follow the survey. The colour tables follow in image order, only for images
    // with a nonzero presence count, matching PutProject.
    if (!GetDocSettings(in, out.Settings)) return Where(in.Error(), "document settings");
    for (std::size_t i = 0; i < out.Settings.Images.size(); ++i) {
        ImageColorBlock& img = out.Settings.Images[i];
        if (img.PresenceCount != 0 && !GetImageBlock(in, img))
            return Where(in.Error(), "colour table of image " + std::to_string(i));
    }
    return {};
}

bool WriteProjectStream(const CMagSurvey& survey, const ProjectDocSettings& settings,
                        const ByteSink& sink) {
    ArchiveWriter w(sink);
    PutProject(w, survey, settings);
    // The return value is Finish's result; the data is streamed to the sink rather than gathered
    // in memory as in EncodeProject.
    return w.Finish();
}

}  // namespace kv
