/*
 * Holds the text-export helpers: writing lines that each end in CR LF, finding a free file name
 * next to an existing one, adding a trailing separator to a folder, and escaping XML text. Each
 * helper works on its own, and WriteTextLines leaves the file handling to WriteFileAtomically.
 */
#include "export/TextExport.h"

#include <boost/filesystem.hpp>
#include <fstream>

#include "common/SafeFile.h"

namespace kv {

namespace {
constexpr int kMaxUniqueSuffix = 9999;
constexpr char kLineEnd[] = "\r\n";  // text exports keep the CR LF of the survey tool
}  // namespace

std::string WriteTextLines(const std::string& path, const std::vector<std::string>& lines) {
    return WriteFileAtomically(path, [&](AtomicFileOutput& out) {
        // Every line, the last one included, is followed by CR LF, so a list that ends in an empty
        // string ends the file with a blank line.
        for (const auto& line : lines) {
            out.Write(line);
            out.Write(kLineEnd);
        }
        return std::string();
    });
}

std::string UniqueFileName(const std::string& path, const std::string& suffix) {
    namespace fs = boost::filesystem;
    boost::system::error_code ec;
    const fs::path p(path);
    if (!fs::exists(p, ec)) return path;
    const std::string stem = p.stem().string();
    const std::string extension = p.extension().string();
    const fs::path folder = p.parent_path();
    // With stem "map", suffix "_grid" and extension ".png", this tries "map_grid(1).png", then
    // "map_grid(2).png" and so on in the same folder, and returns the first name that does not
    // exist.
    for (int n = 1; n <= kMaxUniqueSuffix; ++n) {
        const std::string name = stem + suffix + "(" + std::to_string(n) + ")" + extension;
        const fs::path candidate = folder.empty() ? fs::path(name) : folder / name;
        if (!fs::exists(candidate, ec)) return candidate.string();
    }
    return {};
}

std::string WithTrailingSeparator(const std::string& folder) {
    const char separator = static_cast<char>(boost::filesystem::path::preferred_separator);
    // An empty folder stays empty instead of becoming a lone separator, which would name the root.
    if (folder.empty() || folder.back() == separator) return folder;
    return folder + separator;
}

std::string XmlEscape(std::string_view text) {
    std::string out;
    // The output is at least as long as the input, since each character maps to itself or to a
    // longer entity.
    out.reserve(text.size());
    for (char ch : text) {
        switch (ch) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                out += ch;
        }
    }
    return out;
}

}  // namespace kv
