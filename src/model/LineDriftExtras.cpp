// The lines' drift in the project's sidecar.
#include "model/LineDriftExtras.h"

#include <charconv>
#include <cstdio>

namespace kv {

namespace {

// Reads the next blank-separated number of `line` from `pos`.
template <class T>
bool NextNumber(std::string_view line, std::size_t& pos, T& value) {
    while (pos < line.size() && line[pos] == ' ') ++pos;
    // from_chars skips no blanks and takes no leading '+', so blanks are skipped first.
    const char* begin = line.data() + pos;
    const auto [end, ec] = std::from_chars(begin, line.data() + line.size(), value);
    if (ec != std::errc() || end == begin) return false;
    pos = static_cast<std::size_t>(end - line.data());
    return true;
}

// The fields are read in the order index, acquisition, first, last, axis, rate, origin. Text after
// the origin is ignored.
bool ReadEntry(std::string_view text, std::vector<SurveyLine>& lines) {
    std::size_t pos = 0;
    int index = 0, acq = 0, first = 0, last = 0;
    if (!NextNumber(text, pos, index) || !NextNumber(text, pos, acq) ||
        !NextNumber(text, pos, first) || !NextNumber(text, pos, last))
        return false;
    while (pos < text.size() && text[pos] == ' ') ++pos;
    if (pos >= text.size() || (text[pos] != 'd' && text[pos] != 't')) return false;
    const char axis = text[pos++];
    double rate = 0.0, origin = 0.0;
    if (!NextNumber(text, pos, rate) || !NextNumber(text, pos, origin)) return false;
    if (index < 0 || index >= static_cast<int>(lines.size())) return false;
    SurveyLine& line = lines[static_cast<std::size_t>(index)];
    if (line.AcqIndex != acq || line.StartIndex != first || line.EndIndex != last) return false;
    line.DriftAxis = axis;
    line.DriftRate = rate;
    line.DriftOrigin = origin;
    return true;
}

}  // namespace

std::string EncodeLineDrifts(const std::vector<SurveyLine>& lines) {
    std::string body;
    char buffer[160];
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const SurveyLine& l = lines[i];
        // Only lines with a drift axis of 'd' or 't' get an entry.
        if (l.DriftAxis != 'd' && l.DriftAxis != 't') continue;
        // 17 significant digits: the values come back exactly.
        std::snprintf(buffer, sizeof buffer, "%zu %d %d %d %c %.17g %.17g\n", i, l.AcqIndex,
                      l.StartIndex, l.EndIndex, l.DriftAxis, l.DriftRate, l.DriftOrigin);
        body += buffer;
    }
    return body;
}

int DecodeLineDrifts(std::string_view body, std::vector<SurveyLine>& lines) {
    int dropped = 0;
    std::size_t pos = 0;
    while (pos < body.size()) {
        std::size_t end = body.find('\n', pos);
        // A last line without a newline is still read.
        if (end == std::string_view::npos) end = body.size();
        const std::string_view text = body.substr(pos, end - pos);
        // Empty lines, such as the one after the final newline, are neither read nor counted as
        // dropped.
        if (!text.empty() && !ReadEntry(text, lines)) ++dropped;
        pos = end + 1;
    }
    return dropped;
}

}  // namespace kv
