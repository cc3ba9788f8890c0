// The compensation section: one block of "key = value" lines per compensated acquisition, each
// block opening with its "acquisition" line. Numbers are written in their shortest exact form so
// the coefficients read back bit for bit; names escape '%' and line breaks.
#include "document/CompensationState.h"

#include <charconv>
#include <sstream>

namespace kv {

namespace {

// Writes the shortest text that from_chars reads back as the same double, so coefficients survive
// a save and a load unchanged; the result is "0" only if to_chars reports an error.
std::string Number(double v) {
    char text[32];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, v);
    return ec == std::errc() ? std::string(text, end) : "0";
}

// Accepts a word only when all of it is a number: for "1.5x", end stops before the x, so the word
// is refused.
bool ParseNumber(std::string_view word, double& v) {
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    return ec == std::errc() && end == word.data() + word.size();
}

// Encodes only '%', LF and CR, so a name stays on its single "acquisition" line. Because '%' is
// encoded too, a name that already holds "%0A" comes back as itself; for example "a%b" becomes
// "a%25b".
std::string EscapeName(const std::string& name) {
    std::string out;
    for (char c : name) {
        if (c == '%')
            out += "%25";
        else if (c == '\n')
            out += "%0A";
        else if (c == '\r')
            out += "%0D";
        else
            out += c;
    }
    return out;
}

std::string UnescapeName(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Decodes only the three codes EscapeName writes. Any other '%' sequence, or a '%'
        // followed by fewer than two characters, is copied as it stands.
        if (text[i] == '%' && i + 2 < text.size()) {
            const std::string_view code = text.substr(i + 1, 2);
            if (code == "25" || code == "0A" || code == "0D") {
                out += code == "25" ? '%' : code == "0A" ? '\n' : '\r';
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// Splits on whitespace. ok turns false at the first bad word and stays false, and every word adds
// an entry either way. An empty value gives no entries, which the caller refuses.
std::vector<double> Numbers(std::string_view text, bool& ok) {
    std::vector<double> values;
    std::istringstream in{std::string(text)};
    std::string word;
    while (in >> word) {
        double v = 0.0;
        ok = ok && ParseNumber(word, v);
        values.push_back(v);
    }
    return values;
}

}  // namespace

std::string ReadCompensationState(const ProjectExtras& extras,
                                  std::vector<CompensatedAcquisition>& out) {
    // out is emptied first; on an error it keeps the entries read before the failing line.
    out.clear();
    const std::string* body = extras.Find(kCompensationSection);
    if (!body) return {};
    std::istringstream in(*body);
    std::string line;
    // Counts blank lines as well, so the line number in a message matches the section's text.
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (line.empty()) continue;
        // The key ends at the first " = " and the rest is the value, so a name that contains " = "
        // still reads back whole.
        const std::size_t eq = line.find(" = ");
        const std::string where = "compensation section, line " + std::to_string(number);
        if (eq == std::string::npos) return where + ": expected \"key = value\"";
        const std::string key = line.substr(0, eq);
        const std::string_view value = std::string_view(line).substr(eq + 3);
        // An "acquisition" line opens a new entry and the keys after it fill that latest entry; a
        // repeated key overwrites the earlier value.
        if (key == "acquisition") {
            out.emplace_back().Name = UnescapeName(value);
            continue;
        }
        if (out.empty()) return where + ": \"" + key + "\" before any acquisition";
        CompensatedAcquisition& a = out.back();
        bool ok = true;
        const std::vector<double> v = Numbers(value, ok);
        // Every key other than "acquisition" needs at least one valid number, including keys that
        // are then passed over.
        if (!ok || v.empty()) return where + ": bad number in \"" + line + "\"";
        // "terms" is parsed as a double and truncated. A "band_hz" line with other than two
        // numbers is ignored, which leaves both edges at 0.
        if (key == "terms")
            a.Model.Terms = static_cast<int>(v[0]);
        else if (key == "coefficients")
            a.Model.Coefficients = v;
        else if (key == "mean_interference_nT")
            a.Model.MeanInterferenceNt = v[0];
        else if (key == "lambda")
            a.Lambda = v[0];
        else if (key == "band_hz" && v.size() == 2)
            a.BandLowHz = v[0], a.BandHighHz = v[1];
        // Keys of newer programs are passed over.
    }
    // Checked only after all lines are read: any entry whose term count is not a known term set,
    // or whose coefficient count differs from it, fails the whole read.
    for (const CompensatedAcquisition& a : out)
        if (!IsCompensationTermSet(a.Model.Terms) ||
            a.Model.Coefficients.size() != static_cast<std::size_t>(a.Model.Terms))
            return "compensation section: the model of \"" + a.Name + "\" is incomplete";
    return {};
}

void WriteCompensationState(ProjectExtras& extras, const std::vector<CompensatedAcquisition>& in) {
    std::string body;
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on literal + string chains.
    const auto put = [&body](std::string_view key, const std::string& value) {
        body.append(key).append(" = ").append(value).append(1, '\n');
    };
    // Each block opens with "acquisition", as the reader requires before any other key. Terms go
    // through to_string, so the reader's truncation gives back the same integer.
    for (const CompensatedAcquisition& a : in) {
        put("acquisition", EscapeName(a.Name));
        put("terms", std::to_string(a.Model.Terms));
        put("lambda", Number(a.Lambda));
        // A band of 0.1 to 1 Hz, for example, is written as "band_hz = 0.1 1".
        put("band_hz", Number(a.BandLowHz).append(1, ' ').append(Number(a.BandHighHz)));
        put("mean_interference_nT", Number(a.Model.MeanInterferenceNt));
        std::string coefficients;
        for (double c : a.Model.Coefficients)
            coefficients.append(coefficients.empty() ? "" : " ").append(Number(c));
        put("coefficients", coefficients);
    }
    extras.Set(kCompensationSection, body);
}

}  // namespace kv
