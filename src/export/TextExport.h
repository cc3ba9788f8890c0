// Shared pieces of the text exports: line-by-line writing with CR LF ends, free file names,
// XML escaping of names and paths.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kv {

// Writes each text followed by CR LF, replacing an existing file only once the new one is
// complete (WriteFileAtomically). Error text, empty on success.
std::string WriteTextLines(const std::string& path, const std::vector<std::string>& lines);

// The path itself when nothing exists there, else folder/stem + suffix + "(n)" + extension for the
// first free n in 1..9999; empty text when all are taken.
std::string UniqueFileName(const std::string& path, const std::string& suffix);

// Folder path ending with the platform's separator.
std::string WithTrailingSeparator(const std::string& folder);

// Text with &, <, >, " and ' replaced by their XML entities.
std::string XmlEscape(std::string_view text);

}  // namespace kv
