// Base-station files (T314 .txt, T209 .stn, Bexora/Ferrostand .csv) and the attachment of their
// readings to the records of each acquisition.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "import/FileText.h"
#include "model/MagSurvey.h"

namespace kv {

enum class BaseKind { T314, T209, Csv };

// Token positions of a base file's columns; -1 when absent.
struct BaseLayout {
    int Field = -1;
    int Time = -1;
    int Date = -1;
    int Backup = -1;
    bool MainSensor = false;  // csv: the Bexora layout with MainSensor/BackupSensor columns
    bool Valid = false;
};

// Column positions from the header line of a T209 (.stn) or csv file.
BaseLayout ParseBaseHeader(std::string_view header, BaseKind kind);

struct BaseReadings {
    std::vector<CMagBase> Readings;  // time order, one reading per time stamp
    // nT, parallel to Readings when the file has a backup sensor; NaN where the backup value is
    // no finite number (such a row is dropped only when the backup sensor is used).
    std::vector<float> Backups;
    std::vector<std::size_t> Lines;  // line number of each reading, for messages
    DroppedRows Unreadable;          // lines too short, or without a real time or a field value
    DroppedRows Conflicting;         // a second, different reading at the time of an earlier one
};

// Readings of the data lines (trimmed, non-empty), sorted by time. A line repeating an earlier
// reading exactly is dropped; one giving another value at the same time is dropped and counted
// in Conflicting (the first reading of a time is kept). A line with an empty field before a
// column that is read is unreadable: the fields after the gap would be read one place early.
// `lineNumbers`, parallel to `lines`, names the lines in the counts (their positions from 1 when
// absent).
BaseReadings ParseBaseRows(const std::vector<std::string_view>& lines, const BaseLayout& layout,
                           const std::vector<std::size_t>& lineNumbers = {});

// Makes the backup sensor's values the base field. A row whose backup value is no number is
// dropped rather than read as 0 nT; the warning naming those rows (empty when none).
std::string UseBackupSensor(BaseReadings& data, const std::string& path);

struct BaseFile {
    std::string Error;  // empty on success
    BaseReadings Data;
    std::vector<std::string> Warnings;  // dropped and conflicting rows, each naming the file
};

// Reads a base file; its kind is chosen by the extension (.txt, .stn, .csv, any case).
BaseFile ReadBaseFile(const std::string& path);

// The same on the file's bytes already in memory (a byte-order mark skipped, UTF-16 converted);
// `path` gives the kind and names the file in messages.
BaseFile ReadBaseText(std::string_view text, const std::string& path);

// Readings from the first at or after `start` up to and including the first at or after `end`
// (the last reading when none is); empty when that leaves fewer than two.
std::vector<CMagBase> SelectBaseReadings(const std::vector<CMagBase>& readings,
                                         const CMagBase& start, const CMagBase& end);

// Writes Base, HasBase, BaseSampleRate and BaseMode of every acquisition from the per-file
// reading lists (in file order); true when at least one acquisition received readings.
bool AttachBaseData(CMagSurvey& survey, const std::vector<std::vector<CMagBase>>& files);

// Base field at time t, nT: linear interpolation between the bracketing readings, linear
// extrapolation from the end pairs. A single reading gives its value, none gives 0.
double BaseAt(const std::vector<CMagBase>& readings, const CMagBase& t);

}  // namespace kv
