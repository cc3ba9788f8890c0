// State that the ".Mag" layout has no place for (heading compensation, drift levelling, ...),
// kept in a sidecar file beside the project: "<project>.kvx", e.g. "survey.Mag.kvx". Other
// readers of ".Mag" files never see it, and the project's own bytes stay exactly as the format
// lays them out.
//
// The sidecar is a small text file of named sections, each an opaque text owned by one part of
// the program (which chooses its own body format, usually "key = value" lines):
//
//     KelvorateProjectExtras 1
//     section compensation 123
//     <exactly 123 bytes of body>
//     section drift 45
//     <45 bytes>
//
// The body is length-prefixed rather than delimited, so a section's text needs no escaping and
// one section can never swallow the next. Sections this program does not know are kept as they
// are and written back, so a newer program's state survives a save by an older one.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace kv {

class ProjectExtras {
public:
    // The body of a section, or nullptr when the project holds none.
    const std::string* Find(std::string_view name) const;
    // Stores a section's body; an empty body removes the section. Names are 1 to 64 letters,
    // digits, '.', '_' or '-' (anything else is refused with false).
    bool Set(std::string_view name, std::string body);
    void Erase(std::string_view name);
    bool Empty() const { return sections_.empty(); }
    void Clear() { sections_.clear(); }
    const std::map<std::string, std::string, std::less<>>& Sections() const { return sections_; }
    bool operator==(const ProjectExtras&) const = default;

private:
    std::map<std::string, std::string, std::less<>> sections_;
};

// The sidecar that belongs to a project file.
std::string ProjectExtrasPath(const std::string& projectPath);

// The sidecar's text, and its reading: an error text saying what is wrong, or empty.
std::string EncodeProjectExtras(const ProjectExtras& extras);
std::string DecodeProjectExtras(std::string_view text, ProjectExtras& out);

// Reads the sidecar of `projectPath` into `out`; a project without a sidecar gives an empty
// `out` and no error. Error text naming the sidecar when it exists but cannot be read.
std::string ReadProjectExtras(const std::string& projectPath, ProjectExtras& out);

// Writes the sidecar of `projectPath` atomically (the previous one survives any failure), or
// removes it when `extras` is empty, so a project saved without extra state never picks up a
// stale sidecar. Error text naming the sidecar, or empty.
std::string WriteProjectExtras(const std::string& projectPath, const ProjectExtras& extras);

}  // namespace kv
