/*
 * Implements the plumbing that every subcommand shares: parsing words into positional arguments
 * and option values, throwing CliFailure with usage status 2 or failure status 1, and checking
 * option values against the dialogs' ranges. A command calls LoadProject, which takes a file lock
 * kept in CliIo until the command ends and then opens the document under a progress line. After
 * that it calls RequireAcquisitions and SelectAcquisition, does its work and calls SaveProject.
 * SaveProject refuses to write when the file changed on disk after loading. ProgressLine turns the
 * document's fraction callbacks into a percentage redrawn in place on standard error.
 */
#include "cli/CliSupport.h"

#include <algorithm>
#include <boost/filesystem.hpp>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "common/Text.h"
#include "document/KelvorateDoc.h"
#include "export/TextExport.h"
#include "model/ProjectFile.h"

namespace kv {

void FailUsage(const std::string& message) {
    throw CliFailure{kExitUsage, message};
}
void Fail(const std::string& message) {
    throw CliFailure{kExitFailure, message};
}

CliArgs::CliArgs(const std::vector<std::string>& words, const std::vector<OptionSpec>& specs) {
    // A word counts as an option only when it is longer than two characters and starts with "--",
    // so a bare "--" is positional. For example, with {"--cutoff", 1}, the words "p.kvp --cutoff
    // 5" give the positional "p.kvp" and the option "--cutoff" with the value "5".
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& w = words[i];
        if (w.size() > 2 && w.compare(0, 2, "--") == 0) {
            const OptionSpec* spec = nullptr;
            // A linear search through the specs, in which the last spec with that name wins.
            for (const OptionSpec& s : specs)
                if (s.Name == w) spec = &s;
            if (!spec) FailUsage("unknown option " + w);
            if (options_.count(w)) FailUsage("option " + w + " given twice");
            std::vector<std::string>& values = options_[w];
            for (int k = 0; k < spec->Values; ++k) {
                // The next word is taken as the value whatever it looks like. So "--cutoff --x"
                // stores "--x" as the cutoff's text.
                if (i + 1 >= words.size()) FailUsage("option " + w + " needs a value");
                values.push_back(words[++i]);
            }
        } else {
            positional_.push_back(w);
        }
    }
}

const std::vector<std::string>& CliArgs::Values(const std::string& option) const {
    // The static empty vector lets an absent option still return a reference.
    static const std::vector<std::string> kNone;
    const auto it = options_.find(option);
    return it == options_.end() ? kNone : it->second;
}

double CliArgs::Double(const std::string& option, double fallback) const {
    const auto& v = Values(option);
    // Only the first value is read; the options these helpers serve take one value.
    return v.empty() ? fallback : ParseDouble(v[0], option);
}

int CliArgs::Int(const std::string& option, int fallback) const {
    const auto& v = Values(option);
    return v.empty() ? fallback : ParseInt(v[0], option);
}

std::string CliArgs::Text(const std::string& option, const std::string& fallback) const {
    const auto& v = Values(option);
    return v.empty() ? fallback : v[0];
}

double ParseDouble(const std::string& word, const std::string& what) {
    double value = 0.0;
    // The whole word must parse, so "5x" is refused here.
    if (!ParseExactNumber(word, value)) FailUsage(what + " expects a number, not \"" + word + "\"");
    return value;
}

int ParseInt(const std::string& word, const std::string& what) {
    int value = 0;
    if (!ParseExactNumber(word, value))
        FailUsage(what + " expects a whole number, not \"" + word + "\"");
    return value;
}

namespace {

// The environment value is read as seconds. Unparsable text, a negative value, NaN (rejected by
// !(seconds >= 0)) or more than 86400 falls back to the default. For example, "2.5" gives 2500 ms.
std::chrono::milliseconds LockWait() {
    const char* text = std::getenv("KELVORATE_LOCK_WAIT");
    double seconds = kDefaultLockWaitS;
    if (text != nullptr && *text != '\0') {
        const auto [end, ec] = std::from_chars(text, text + std::strlen(text), seconds);
        if (ec != std::errc() || !(seconds >= 0) || seconds > 86400) seconds = kDefaultLockWaitS;
    }
    return std::chrono::milliseconds(static_cast<long long>(seconds * 1000.0));
}

}  // namespace

namespace {

// The shortest text that reads back as the number.
std::string NumberText(double v) {
    char buf[32];
    // A failed conversion yields "?" rather than throwing.
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::string("?");
}

// The bounds as a person writes them (0.0001, not 1e-04).
std::string RangeText(const ValueRange& r) {
    std::ostringstream text;
    // The unit and its space are added only when the unit is non-empty.
    text << r.Min << " to " << r.Max << (*r.Unit ? " " : "") << r.Unit;
    return text.str();
}

// A value in range is returned as it is. An out-of-range value given as the option is bad usage,
// while one that came from the project is a failure naming the stored number. For example, with a
// range of 0.1 to 10 Hz, "--cutoff 20" gives "--cutoff must be 0.1 to 10 Hz".
double CheckedRange(const CliArgs& args, const std::string& option, double value,
                    const ValueRange& range) {
    if (value >= range.Min && value <= range.Max) return value;
    if (args.Has(option)) FailUsage(option + " must be " + RangeText(range));
    Fail("the project's stored " + std::string(range.What) + " is " + NumberText(value) +
         (*range.Unit ? " " : "") + range.Unit + "; allowed " + RangeText(range) + " (give " +
         option + ")");
}

}  // namespace

double RangedDouble(const CliArgs& args, const std::string& option, double stored,
                    const ValueRange& range) {
    return CheckedRange(args, option, args.Double(option, stored), range);
}

int RangedInt(const CliArgs& args, const std::string& option, int stored, const ValueRange& range) {
    // Goes through the double check, then casts back to int; the value was an int, so the cast
    // loses nothing.
    return static_cast<int>(CheckedRange(args, option, args.Int(option, stored), range));
}

void LoadProject(CKelvorateDoc& doc, const std::string& path, bool createIfMissing, CliIo& io) {
    // Acquire returns an error text, which is empty on success. It calls the notice lambda once
    // the wait passes kLockNoticeAfter, and it keeps the lock in io.ProjectLock.
    const std::string locked = FileLock::Acquire(
        path, LockWait(), kLockNoticeAfter,
        [&] {
            io.Err << "kelvorate-cli: waiting for another process working on " << path << "...\n"
                   << std::flush;
        },
        io.ProjectLock);
    if (!locked.empty()) Fail(locked);
    // The error code keeps the filesystem calls from throwing; an error makes exists false, which
    // is reported as a missing project.
    boost::system::error_code ec;
    const bool exists = boost::filesystem::exists(path, ec);
    if (!exists) {
        // The document is left empty, and the lock stays held for the later save.
        if (createIfMissing) return;
        Fail("project " + path + " does not exist");
    }
    if (boost::filesystem::is_directory(path, ec)) Fail("project " + path + " is a folder");
    std::string error;
    {
        ProgressLine progress(io, "Opening");
        error = doc.Open(path, progress.Callback());
    }
    if (!error.empty()) Fail("cannot read project " + path + ": " + error);
}

namespace {

void SaveWith(CKelvorateDoc& doc, const std::string& path, const ProgressFn& progress) {
    // The lock keeps other Kelvorate programs out from the load to here; a program that does
    // not take it may still have saved meanwhile, and its change must not be lost.
    const bool changed = doc.PathName.empty() ? IdentifyFile(path).Exists : doc.FileChangedOnDisk();
    if (changed)
        Fail("project " + path +
             " was changed by another program after this command read it; nothing was saved "
             "(run the command again)");
    // The document saves only a project with acquisitions; an emptied project is written by the
    // same writer so that the file on disk always shows what the command left.
    const std::string error =
        doc.HasAcquisitions() ? doc.Save(path, progress)
                              : WriteProjectFile(path, doc.Survey, doc.FileSettings(), progress);
    if (!error.empty()) Fail("cannot save project " + path + ": " + error);
}

}  // namespace

void SaveProject(CKelvorateDoc& doc, const std::string& path, CliIo& io) {
    ProgressLine progress(io, "Saving");
    SaveWith(doc, path, progress.Callback());
}

// Saves without a progress line.
void SaveProject(CKelvorateDoc& doc, const std::string& path) {
    SaveWith(doc, path, {});
}

void SelectAcquisition(CKelvorateDoc& doc, const CliArgs& args) {
    if (!args.Has("--acq")) return;
    const int n = args.Int("--acq", 0);
    const int count = static_cast<int>(doc.Survey.Acquisitions.size());
    // Valid values are 0 to count - 1; with no acquisitions, every N fails.
    if (n < 0 || n >= count)
        Fail("--acq " + std::to_string(n) + ": the project has " + std::to_string(count) +
             " acquisition(s), numbered from 0");
    doc.Survey.CurrentAcq = n;
    // The toolbar is notified after CurrentAcq changes.
    doc.NotifyToolbar();
}

void RequireAcquisitions(const CKelvorateDoc& doc, const std::string& path) {
    if (!doc.HasAcquisitions())
        Fail("project " + path + " holds no acquisition; import a log first");
}

void EnsureFolder(const std::string& folder) {
    boost::system::error_code ec;
    // Success is judged by is_directory afterwards, so a folder that already exists passes.
    boost::filesystem::create_directories(folder, ec);
    if (!boost::filesystem::is_directory(folder, ec)) Fail("cannot create folder " + folder);
}

void EnsureParentFolder(const std::string& file) {
    const boost::filesystem::path parent = boost::filesystem::path(file).parent_path();
    // A bare file name has an empty parent, and nothing is created for it.
    if (!parent.empty()) EnsureFolder(parent.string());
}

void WriteReportFile(const CKelvorateDoc& doc, const std::string& path,
                     const std::vector<std::string>& lines) {
    // The overwrite check runs before any folder is created.
    if (std::string refused = doc.RefuseOverwritingProject(path); !refused.empty()) Fail(refused);
    EnsureParentFolder(path);
    if (std::string error = WriteTextLines(path, lines); !error.empty()) Fail(error);
}

bool ReportMessages(const std::vector<std::string>& messages, CliIo& io) {
    for (const std::string& m : messages) io.Err << "kelvorate-cli: " << m << "\n";
    return !messages.empty();
}

ProgressLine::ProgressLine(CliIo& io, std::string label) : io_(io), label_(std::move(label)) {}

ProgressLine::~ProgressLine() {
    // Prints "done" only if a percentage was ever drawn. The trailing spaces cover digits left
    // over from the last percentage.
    if (io_.Progress && lastPercent_ >= 0) io_.Err << "\r" << label_ << " done.   \n" << std::flush;
}

bool ProgressLine::Update(double fraction) {
    if (!io_.Progress) return true;
    // The fraction is clamped, then truncated: 0.999 shows 99 and only 1.0 shows 100. The line is
    // redrawn only when the percentage changes.
    const int percent = static_cast<int>(std::clamp(fraction, 0.0, 1.0) * 100.0);
    if (percent != lastPercent_) {
        lastPercent_ = percent;
        io_.Err << "\r" << label_ << " " << percent << "%" << std::flush;
    }
    // Every path returns true, so the callback never asks the caller to stop.
    return true;
}

std::function<bool(double)> ProgressLine::Callback() {
    // Captures this, so the callback must not be called after the ProgressLine is destroyed.
    return [this](double fraction) { return Update(fraction); };
}

}  // namespace kv
