// Base-station files: three text kinds chosen by extension, their readings sorted by time, and
// the base field at each record's time interpolated linearly between bracketing readings.
#include "import/BaseStation.h"

#include <algorithm>
#include <boost/filesystem.hpp>
#include <cmath>
#include <limits>
#include <numeric>

#include "common/Text.h"
#include "common/TimeStamp.h"
#include "import/FileText.h"
#include "import/LoggerCsv.h"

namespace kv {

namespace {

constexpr int kBaseApplied = 1;  // BaseMode after a base import: base values present

// Positions of the T314 layout: total field, time and date tokens.
constexpr int kT314Field = 1;
constexpr int kT314Time = 3;
constexpr int kT314Date = 4;

std::vector<std::string_view> NonEmptyLines(std::string_view text,
                                            std::vector<std::size_t>& numbers) {
    std::vector<std::string_view> lines;
    ForEachNumberedLine(text, [&](std::string_view line, std::size_t number) {
        lines.push_back(line);
        numbers.push_back(number);
    });
    return lines;
}

bool KindOf(const std::string& path, BaseKind& kind) {
    const std::string ext = boost::filesystem::path(path).extension().string();
    if (EqualsNoCase(ext, ".txt"))
        kind = BaseKind::T314;
    else if (EqualsNoCase(ext, ".stn"))
        kind = BaseKind::T209;
    else if (EqualsNoCase(ext, ".csv"))
        kind = BaseKind::Csv;
    else
        return false;
    return true;
}

// Index of the last token equal to `name` (ignoring case), or -1.
int LastTokenEqual(const std::vector<std::string>& tokens, std::string_view name) {
    for (std::size_t i = tokens.size(); i-- > 0;)
        if (EqualsNoCase(tokens[i], name)) return static_cast<int>(i);
    return -1;
}

int FirstTokenEqual(const std::vector<std::string>& tokens, std::string_view name) {
    for (std::size_t i = 0; i < tokens.size(); ++i)
        if (EqualsNoCase(tokens[i], name)) return static_cast<int>(i);
    return -1;
}

bool StampLess(const CMagBase& a, const CMagBase& b) {
    return TimeLess(a, b);
}

}  // namespace

BaseLayout ParseBaseHeader(std::string_view header, BaseKind kind) {
    BaseLayout layout;
    if (kind == BaseKind::T314) {
        layout.Field = kT314Field;
        layout.Time = kT314Time;
        layout.Date = kT314Date;
        layout.Valid = ContainsNoCase(header, "T314");
        return layout;
    }
    const std::vector<std::string> tokens = Tokenize(header, ", \t");
    if (tokens.size() < 3) return layout;
    for (std::size_t i = 0; i < tokens.size() && (layout.Date < 0 || layout.Time < 0); ++i) {
        if (EqualsNoCase(tokens[i], "DATE")) layout.Date = static_cast<int>(i);
        if (EqualsNoCase(tokens[i], "TIME")) layout.Time = static_cast<int>(i);
    }
    if (kind == BaseKind::T209) {
        layout.Field = FirstTokenEqual(tokens, "MAGFIELD");
    } else if (ContainsNoCase(header, "MainSensor")) {
        layout.MainSensor = true;
        layout.Field = LastTokenEqual(tokens, "MainSensor");
        layout.Backup = LastTokenEqual(tokens, "BackupSensor");
    } else {
        layout.Field = FirstTokenEqual(tokens, "Mag");
    }
    layout.Valid = layout.Date >= 0 && layout.Time >= 0 && layout.Field >= 0;
    return layout;
}

namespace {

struct BaseRow {
    CMagBase Reading;
    float Backup = 0.0f;
    bool HasBackup = false;
    std::size_t Line = 0;
};

// The same reading twice: same time, same value, same backup value.
bool SameRow(const BaseRow& a, const BaseRow& b) {
    const bool sameBackup = a.Backup == b.Backup || (std::isnan(a.Backup) && std::isnan(b.Backup));
    return a.Reading.Mag == b.Reading.Mag && a.HasBackup == b.HasBackup && sameBackup;
}

// Whether a comma field of the line is blank with a read column (token up to `lastReadToken`)
// after it: the tokens after such a gap would be taken one place early (an empty main sensor
// would give the backup's value).
bool GapBeforeReadColumn(std::string_view line, std::size_t lastReadToken) {
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = line.find(',', start);
        const std::string_view field = line.substr(
            start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        if (Trim(field).empty())
            return Tokenize(line.substr(0, start), ", \t").size() <= lastReadToken;
        if (comma == std::string_view::npos) return false;
        start = comma + 1;
    }
}

// A value a sensor gave: a finite number that fits a float.
bool ReadSensorValue(const std::string& text, float& value) {
    double v = 0.0;
    if (!ReadFiniteNumber(text, v)) return false;
    value = static_cast<float>(v);
    return std::isfinite(value);
}

}  // namespace

BaseReadings ParseBaseRows(const std::vector<std::string_view>& lines, const BaseLayout& layout,
                           const std::vector<std::size_t>& lineNumbers) {
    BaseReadings out;
    if (!layout.Valid) return out;
    const std::size_t needed =
        static_cast<std::size_t>(std::max({layout.Field, layout.Time, layout.Date})) + 1;
    // A line whose backup token is missing gives no backup value: the lists then differ in
    // length and the backup sensor is not offered, rather than offering a made-up 0 nT.
    const bool hasBackup = layout.Backup > 0;
    const auto lastRead =
        static_cast<std::size_t>(std::max({layout.Field, layout.Time, layout.Date, layout.Backup}));
    std::vector<BaseRow> rows;
    rows.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::size_t number = i < lineNumbers.size() ? lineNumbers[i] : i + 1;
        const std::vector<std::string> tokens = Tokenize(lines[i], ", \t");
        BaseRow row;
        row.Line = number;
        float value = 0.0f;
        // A field value that is not a number is no reading: as 0 nT it would shift every
        // base-corrected value near it by the whole field.
        if (tokens.size() < needed ||
            !ReadSensorValue(tokens[static_cast<std::size_t>(layout.Field)], value) ||
            GapBeforeReadColumn(lines[i], lastRead) ||
            !FromStrings(row.Reading, tokens[static_cast<std::size_t>(layout.Date)],
                         tokens[static_cast<std::size_t>(layout.Time)])) {
            out.Unreadable.Add(number);
            continue;
        }
        row.Reading.Mag = value;
        if (hasBackup && static_cast<std::size_t>(layout.Backup) < tokens.size()) {
            row.HasBackup = true;
            if (!ReadSensorValue(tokens[static_cast<std::size_t>(layout.Backup)], row.Backup))
                row.Backup = std::numeric_limits<float>::quiet_NaN();
        }
        rows.push_back(row);
    }
    // Stable, so the first of several readings at one time is the first in the file.
    std::stable_sort(rows.begin(), rows.end(), [](const BaseRow& a, const BaseRow& b) {
        return StampLess(a.Reading, b.Reading);
    });
    // Two readings at one time give a zero interval: no sample rate and no interpolation.
    std::vector<BaseRow> kept;
    kept.reserve(rows.size());
    std::vector<std::size_t> conflicts;
    for (const BaseRow& row : rows) {
        if (!kept.empty() && TimeEqual(kept.back().Reading, row.Reading)) {
            if (!SameRow(kept.back(), row)) conflicts.push_back(row.Line);
            continue;
        }
        kept.push_back(row);
    }
    std::sort(conflicts.begin(), conflicts.end());
    for (const std::size_t line : conflicts) out.Conflicting.Add(line);
    out.Readings.reserve(kept.size());
    out.Lines.reserve(kept.size());
    for (const BaseRow& row : kept) {
        out.Readings.push_back(row.Reading);
        out.Lines.push_back(row.Line);
        if (row.HasBackup) out.Backups.push_back(row.Backup);
    }
    return out;
}

std::string UseBackupSensor(BaseReadings& data, const std::string& path) {
    if (data.Backups.size() != data.Readings.size()) return {};
    DroppedRows unreadable;
    std::vector<std::size_t> dropped;
    std::size_t out = 0;
    for (std::size_t i = 0; i < data.Readings.size(); ++i) {
        if (std::isnan(data.Backups[i])) {
            dropped.push_back(i < data.Lines.size() ? data.Lines[i] : i + 1);
            continue;
        }
        data.Readings[out] = data.Readings[i];
        data.Readings[out].Mag = data.Backups[i];
        data.Backups[out] = data.Backups[i];
        if (out < data.Lines.size() && i < data.Lines.size()) data.Lines[out] = data.Lines[i];
        ++out;
    }
    data.Readings.resize(out);
    data.Backups.resize(out);
    if (data.Lines.size() > out) data.Lines.resize(out);
    std::sort(dropped.begin(), dropped.end());
    for (const std::size_t line : dropped) unreadable.Add(line);
    return unreadable.Describe(path, "without a readable backup-sensor value");
}

BaseFile ReadBaseText(std::string_view bytes, const std::string& path) {
    BaseFile file;
    std::string converted;
    std::vector<std::size_t> numbers;
    std::vector<std::string_view> lines = NonEmptyLines(TextOfBytes(bytes, converted), numbers);
    if (lines.empty()) {
        file.Error = "Cannot open file:" + path;
        return file;
    }
    // Without a known extension there is no column layout to read the rows with.
    BaseKind kind{};
    if (!KindOf(path, kind)) {
        file.Error = "Not valid base data file " + path + "!";
        return file;
    }
    const BaseLayout layout = ParseBaseHeader(lines.front(), kind);
    if (kind == BaseKind::T314) {
        if (!layout.Valid) {
            file.Error = "Not valid T314 base data!";
            return file;
        }
        const auto first = std::find_if(lines.begin(), lines.end(),
                                        [](std::string_view l) { return l.front() == '$'; });
        numbers.erase(numbers.begin(), numbers.begin() + (first - lines.begin()));
        lines.erase(lines.begin(), first);
    } else {
        if (!layout.Valid) {
            file.Error = kind == BaseKind::T209 ? "Not valid T209 base data!"
                                                : "Not valid Bexora or Ferrostand base data!";
            return file;
        }
        lines.erase(lines.begin());
        numbers.erase(numbers.begin());
    }
    file.Data = ParseBaseRows(lines, layout, numbers);
    if (std::string w = file.Data.Unreadable.Describe(
            path, "without a real date and time or a readable field value");
        !w.empty())
        file.Warnings.push_back(std::move(w));
    if (std::string w = file.Data.Conflicting.Describe(
            path,
            "giving a second, different value at the time of an earlier reading (the "
            "first value is kept)");
        !w.empty())
        file.Warnings.push_back(std::move(w));
    return file;
}

BaseFile ReadBaseFile(const std::string& path) {
    FileBytes bytes;
    if (!ReadWholeFile(path, bytes)) {
        BaseFile file;
        file.Error = "Cannot open file:" + path;
        return file;
    }
    return ReadBaseText(bytes.View(), path);
}

std::vector<CMagBase> SelectBaseReadings(const std::vector<CMagBase>& readings,
                                         const CMagBase& start, const CMagBase& end) {
    if (readings.empty()) return {};
    auto atOrAfter = [&](const CMagBase& t) {
        return static_cast<std::size_t>(
            std::lower_bound(readings.begin(), readings.end(), t, StampLess) - readings.begin());
    };
    const std::size_t last = readings.size() - 1;
    const std::size_t g = atOrAfter(start);
    std::size_t h = atOrAfter(end);
    if (h == readings.size()) {
        if (g == last) return {};
        h = last;
    }
    if (g >= h) return {};
    return std::vector<CMagBase>(readings.begin() + static_cast<std::ptrdiff_t>(g),
                                 readings.begin() + static_cast<std::ptrdiff_t>(h) + 1);
}

namespace {

// Index i of the pair (i, i + 1) that BaseAt interpolates in; readings.size() >= 2.
std::size_t BasePair(const std::vector<CMagBase>& r, const CMagBase& t, bool sorted) {
    const std::size_t n = r.size();
    if (!TimeLess(r.front(), t)) return 0;
    if (!TimeLess(t, r.back())) return n - 2;
    if (sorted) {
        // First reading at or after t; the one before it is earlier than t.
        const auto k = static_cast<std::size_t>(std::lower_bound(r.begin(), r.end(), t, StampLess) -
                                                r.begin());
        return k - 1;
    }
    // Readings of several files may overlap in time: take the first pair that brackets t.
    for (std::size_t i = 0; i + 1 < n; ++i)
        if (TimeLess(r[i], t) && !TimeLess(r[i + 1], t)) return i;
    return n - 2;
}

double BaseAtImpl(const std::vector<CMagBase>& r, const CMagBase& t, bool sorted) {
    if (r.size() < 2) return r.empty() ? 0.0 : r.front().Mag;
    const std::size_t i = BasePair(r, t, sorted);
    return InterpolateAtTime(r[i], r[i + 1], t, r[i].Mag, r[i + 1].Mag);
}

}  // namespace

double BaseAt(const std::vector<CMagBase>& readings, const CMagBase& t) {
    return BaseAtImpl(readings, t, std::is_sorted(readings.begin(), readings.end(), StampLess));
}

bool AttachBaseData(CMagSurvey& survey, const std::vector<std::vector<CMagBase>>& files) {
    bool attached = false;
    for (CMagAcq& acq : survey.Acquisitions) {
        if (acq.Records.empty()) continue;
        const CMagBase& start = acq.Records.front();
        const CMagBase& end = acq.Records.back();
        std::vector<CMagBase> collected;
        for (const auto& file : files) {
            const std::vector<CMagBase> part = SelectBaseReadings(file, start, end);
            collected.insert(collected.end(), part.begin(), part.end());
        }
        if (collected.empty()) {
            acq.HasBase = false;
            continue;
        }
        acq.BaseSampleRate = collected.size() >= 2 ? SampleRateHz(collected[0], collected[1]) : 0.0;
        if (collected.size() >= 2) {
            const bool sorted = std::is_sorted(collected.begin(), collected.end(), StampLess);
            for (CMagRecord& r : acq.Records)
                r.Base = static_cast<float>(BaseAtImpl(collected, r, sorted));
            acq.BaseMode = kBaseApplied;
        }
        acq.HasBase = true;
        attached = true;
    }
    return attached;
}

}  // namespace kv
