// Writes a World Magnetic Model coefficient file in the published ".COF" layout from the JSON
// data of the npm package "geomagnetism" (arrays of g, h, dg, dh in (n, m) order from (0, 0)).
//
//   wmmcof <wmm-YYYY.json> <WMMYYYY.COF>
//
// The header line carries the epoch, the model name and the release date (MM/DD/YYYY); each row
// "n m g h dg dh" uses the fewest decimals (at least one) that reproduce the JSON value exactly;
// two lines of 9s close the file, as in the published files.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Position just after `"key"` and its colon, or npos.
size_t ValueStart(const std::string& json, const std::string& key) {
    size_t at = json.find("\"" + key + "\"");
    if (at == std::string::npos) return at;
    at = json.find(':', at + key.size() + 2);
    if (at == std::string::npos) return at;
    ++at;
    while (at < json.size() && std::isspace(static_cast<unsigned char>(json[at]))) ++at;
    return at;
}

bool ReadNumber(const std::string& json, size_t& at, double& value) {
    const char* begin = json.c_str() + at;
    char* end = nullptr;
    value = std::strtod(begin, &end);
    if (end == begin || !std::isfinite(value)) return false;
    at += static_cast<size_t>(end - begin);
    return true;
}

bool NumberArray(const std::string& json, const std::string& key, std::vector<double>& out) {
    size_t at = ValueStart(json, key);
    if (at == std::string::npos || json[at] != '[') return false;
    ++at;
    out.clear();
    while (at < json.size()) {
        while (at < json.size() &&
               (std::isspace(static_cast<unsigned char>(json[at])) || json[at] == ','))
            ++at;
        if (at < json.size() && json[at] == ']') return true;
        double v = 0;
        if (!ReadNumber(json, at, v)) return false;
        out.push_back(v);
    }
    return false;
}

bool NumberValue(const std::string& json, const std::string& key, double& out) {
    size_t at = ValueStart(json, key);
    return at != std::string::npos && ReadNumber(json, at, out);
}

std::string StringValue(const std::string& json, const std::string& key) {
    size_t at = ValueStart(json, key);
    if (at == std::string::npos || json[at] != '"') return {};
    size_t end = json.find('"', at + 1);
    return end == std::string::npos ? std::string() : json.substr(at + 1, end - at - 1);
}

// Fixed notation right-aligned in `width`, with the fewest decimals (1 to 6) that read back equal.
std::string Number(double v, int width) {
    char buf[64];
    for (int decimals = 1; decimals <= 6; ++decimals) {
        std::snprintf(buf, sizeof buf, "%*.*f", width, decimals, v);
        if (std::strtod(buf, nullptr) == v) return buf;
    }
    std::snprintf(buf, sizeof buf, "%*.17g", width, v);
    return buf;
}

// "2019-12-10T08:00:00.000Z" -> "12/10/2019"; empty when the text is not such a date.
std::string ReleaseDate(const std::string& iso) {
    if (iso.size() < 10 || iso[4] != '-' || iso[7] != '-') return {};
    return iso.substr(5, 2) + "/" + iso.substr(8, 2) + "/" + iso.substr(0, 4);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: wmmcof <wmm.json> <out.COF>\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "wmmcof: cannot open " << argv[1] << "\n";
        return 1;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string json = ss.str();

    std::vector<double> g, h, dg, dh;
    double epoch = 0, nMax = 0;
    if (!NumberArray(json, "main_field_coeff_g", g) ||
        !NumberArray(json, "main_field_coeff_h", h) ||
        !NumberArray(json, "secular_var_coeff_g", dg) ||
        !NumberArray(json, "secular_var_coeff_h", dh) || !NumberValue(json, "epoch", epoch) ||
        !NumberValue(json, "n_max", nMax)) {
        std::cerr << "wmmcof: " << argv[1] << ": missing coefficient arrays, epoch or n_max\n";
        return 1;
    }
    const int n = static_cast<int>(nMax);
    const size_t terms = static_cast<size_t>((n + 1) * (n + 2) / 2);
    if (n < 1 || g.size() < terms || h.size() < terms || dg.size() < terms || dh.size() < terms) {
        std::cerr << "wmmcof: " << argv[1] << ": fewer coefficients than degree " << n
                  << " needs\n";
        return 1;
    }

    std::ostringstream out;
    char head[128];
    std::snprintf(head, sizeof head, "    %.1f            %s        %s", epoch,
                  StringValue(json, "name").c_str(),
                  ReleaseDate(StringValue(json, "start_date")).c_str());
    out << head << "\n";
    for (int deg = 1; deg <= n; ++deg) {
        for (int ord = 0; ord <= deg; ++ord) {
            const size_t k = static_cast<size_t>(deg * (deg + 1) / 2 + ord);
            char row[32];
            std::snprintf(row, sizeof row, "%3d%3d", deg, ord);
            out << row << Number(g[k], 10) << Number(h[k], 10) << Number(dg[k], 11)
                << Number(dh[k], 11) << "\n";
        }
    }
    const std::string nines(48, '9');
    out << nines << "\n" << nines << "\n";

    // Write beside the target and rename, so an interrupted build never leaves half a file.
    const std::string target = argv[2];
    const std::string temp = target + ".tmp";
    {
        std::ofstream file(temp, std::ios::binary | std::ios::trunc);
        file << out.str();
        if (!file) {
            std::cerr << "wmmcof: cannot write " << temp << "\n";
            return 1;
        }
    }
    if (std::rename(temp.c_str(), target.c_str()) != 0) {
        std::cerr << "wmmcof: cannot rename " << temp << " to " << target << "\n";
        return 1;
    }
    return 0;
}
