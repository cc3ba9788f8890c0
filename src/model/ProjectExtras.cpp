// The project's sidecar of named sections.
#include "model/ProjectExtras.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "common/SafeFile.h"

namespace kv {

namespace {

// Only this prefix of the first line is checked; the version number follows after one separator
// character.
constexpr std::string_view kMagic = "KelvorateProjectExtras";
// Files with a higher version are refused; versions 1 up to this one are read.
constexpr int kFormatVersion = 1;
constexpr std::string_view kSectionKeyword = "section ";
constexpr std::size_t kMaxNameLength = 64;
// Far beyond any state the sections hold (a few kilobytes per acquisition); a larger file is not
// a sidecar of ours, and refusing it keeps a wrong file from exhausting memory.
constexpr std::size_t kMaxSidecarBytes = std::size_t{256} << 20;

// Rejecting spaces and newlines lets the decoder split a header line at its last space. For
// example, "drift 45" splits into the name "drift" and the length "45".
bool ValidName(std::string_view name) {
    if (name.empty() || name.size() > kMaxNameLength) return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

// The next line of `text` from `pos` (without its '\n'); false at the end.
bool NextLine(std::string_view text, std::size_t& pos, std::string_view& line) {
    // Returns the last line even if it has no '\n'. A text that ends in '\n' gives no empty line
    // after it, because pos then equals the size.
    if (pos >= text.size()) return false;
    const std::size_t end = text.find('\n', pos);
    const std::size_t stop = end == std::string_view::npos ? text.size() : end;
    line = text.substr(pos, stop - pos);
    pos = end == std::string_view::npos ? text.size() : end + 1;
    return true;
}

std::string LineError(int lineNumber, const std::string& what) {
    return "line " + std::to_string(lineNumber) + ": " + what;
}

}  // namespace

// The transparent comparator lets a string_view be looked up without building a string. The
// pointer stays valid while the section remains in the map.
const std::string* ProjectExtras::Find(std::string_view name) const {
    const auto it = sections_.find(name);
    return it == sections_.end() ? nullptr : &it->second;
}

bool ProjectExtras::Set(std::string_view name, std::string body) {
    if (!ValidName(name)) return false;
    // An empty body is never stored, so an encoded sidecar has no zero-length sections.
    if (body.empty()) {
        Erase(name);
        return true;
    }
    const auto it = sections_.find(name);
    if (it != sections_.end())
        it->second = std::move(body);
    else
        sections_.emplace(std::string(name), std::move(body));
    return true;
}

void ProjectExtras::Erase(std::string_view name) {
    const auto it = sections_.find(name);
    if (it != sections_.end()) sections_.erase(it);
}

std::string ProjectExtrasPath(const std::string& projectPath) {
    return projectPath + ".kvx";
}

std::string EncodeProjectExtras(const ProjectExtras& extras) {
    // The map is ordered by name, so the same sections always encode to the same bytes. Each body
    // is followed by the '\n' that the decoder expects after the stated length.
    std::string text = std::string(kMagic) + " " + std::to_string(kFormatVersion) + "\n";
    for (const auto& [name, body] : extras.Sections()) {
        text += std::string(kSectionKeyword) + name + " " + std::to_string(body.size()) + "\n";
        text += body;
        text += '\n';
    }
    return text;
}

namespace {

std::string DecodeSections(std::string_view text, ProjectExtras& out) {
    std::size_t pos = 0;
    std::string_view line;
    if (!NextLine(text, pos, line) || line.substr(0, kMagic.size()) != kMagic)
        return "not a Kelvorate sidecar (its first line must start with \"" + std::string(kMagic) +
               "\")";
    int version = 0;
    const std::string_view versionText = line.substr(kMagic.size());
    // Skips the one character after the magic. An empty remainder gives an empty range, which
    // from_chars rejects, producing "no format version".
    const auto [vend, verr] = std::from_chars(versionText.data() + (versionText.empty() ? 0 : 1),
                                              versionText.data() + versionText.size(), version);
    if (verr != std::errc() || version < 1) return LineError(1, "no format version");
    if (version > kFormatVersion)
        return "written by a newer program (format " + std::to_string(version) + ")";
    int lineNumber = 1;
    while (NextLine(text, pos, line)) {
        ++lineNumber;
        // Blank lines between sections are allowed.
        if (line.empty()) continue;
        if (line.substr(0, kSectionKeyword.size()) != kSectionKeyword)
            return LineError(lineNumber, "expected \"section NAME LENGTH\"");
        const std::string_view rest = line.substr(kSectionKeyword.size());
        const std::size_t space = rest.rfind(' ');
        if (space == std::string_view::npos)
            return LineError(lineNumber, "a section needs a name and a length");
        const std::string_view name = rest.substr(0, space);
        const std::string_view lengthText = rest.substr(space + 1);
        std::size_t length = 0;
        const auto [end, err] =
            std::from_chars(lengthText.data(), lengthText.data() + lengthText.size(), length);
        // The whole length field must be digits; "45x" or "-1" is refused.
        if (err != std::errc() || end != lengthText.data() + lengthText.size())
            return LineError(lineNumber, "bad section length \"" + std::string(lengthText) + "\"");
        if (!ValidName(name))
            return LineError(lineNumber, "bad section name \"" + std::string(name) + "\"");
        if (out.Find(name))
            return LineError(lineNumber, "section \"" + std::string(name) + "\" appears twice");
        // Compared against the bytes left rather than pos + length, so a huge stated length cannot
        // overflow.
        if (length > text.size() - pos)
            return LineError(lineNumber, "section \"" + std::string(name) +
                                             "\" is cut short (the file ends inside it)");
        const std::string_view body = text.substr(pos, length);
        // Newlines inside the body are counted so that later error lines match the file's real
        // line numbers.
        for (char c : body)
            if (c == '\n') ++lineNumber;
        pos += length;
        // Either the file ends exactly at the body's end or a '\n' follows it. At the end, the
        // ++pos steps past the size, and NextLine then stops.
        if (pos < text.size() && text[pos] != '\n')
            return LineError(lineNumber, "section \"" + std::string(name) +
                                             "\" is longer than its stated length");
        ++pos;
        out.Set(name, std::string(body));
    }
    return {};
}

}  // namespace

std::string DecodeProjectExtras(std::string_view text, ProjectExtras& out) {
    ProjectExtras read;
    const std::string error = DecodeSections(text, read);
    // `out` is either the complete decoded result or empty, never partly filled.
    out = error.empty() ? std::move(read) : ProjectExtras();
    return error;
}

std::string ReadProjectExtras(const std::string& projectPath, ProjectExtras& out) {
    out.Clear();
    const std::string path = ProjectExtrasPath(projectPath);
    struct stat info {};
    // Only a missing sidecar counts as "no sidecar". Other stat failures go on to the open, which
    // reports the reason.
    if (::stat(path.c_str(), &info) != 0 && errno == ENOENT) return {};
    const std::string failure = "Cannot read the project's sidecar \"" + path + "\": ";
    std::string reason;
    const int fd = OpenRegularFileForReading(path, reason);
    if (fd < 0) return failure + reason;
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A read interrupted by a signal is retried.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // errno is saved before close, which may change it.
            const int error = errno;
            ::close(fd);
            return failure + std::strerror(error);
        }
        if (n == 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
        // Checked after each append, so reading stops at most one buffer past the limit.
        if (text.size() > kMaxSidecarBytes) {
            ::close(fd);
            return failure + "the file is far too large to be a sidecar";
        }
    }
    ::close(fd);
    const std::string error = DecodeProjectExtras(text, out);
    return error.empty() ? std::string() : failure + error + ".";
}

std::string WriteProjectExtras(const std::string& projectPath, const ProjectExtras& extras) {
    const std::string path = ProjectExtrasPath(projectPath);
    // With nothing to keep, the file is removed instead of being written empty. A file that is
    // already missing counts as success.
    if (extras.Empty()) {
        const std::string target = FollowLinks(path);
        if (std::remove(target.c_str()) != 0 && errno != ENOENT)
            return "Cannot remove the stale sidecar \"" + path + "\": " + std::strerror(errno);
        return {};
    }
    const std::string text = EncodeProjectExtras(extras);
    SafeWriteOptions project;
    // Each section body is written unchanged inside the encoded text, so sections this program
    // does not use pass through a save.
    project.ProjectSave = true;  // the sidecar is part of the open project
    return WriteFileAtomically(
        path,
        [&](AtomicFileOutput& out) {
            out.Write(text);
            return std::string();
        },
        project);
}

}  // namespace kv
