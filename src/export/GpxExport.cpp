#include "export/GpxExport.h"

#include <fstream>

#include "common/Text.h"

namespace kv {

namespace {
constexpr char kLineEnd[] = "\r\n";
constexpr int kCoordinateDecimals = 8;
}  // namespace

std::string WriteAcquisitionGpx(const std::string& path, const std::vector<CMagRecord>& records) {
    if (records.empty()) return {};
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return "Cannot open file:" + path;
    out << "<gpx" << kLineEnd << "version=\"1.1\"" << kLineEnd << "creator=\"Kelvorate\">"
        << kLineEnd << "  <extensions><class>Latitude/Longitude</class></extensions>" << kLineEnd
        << " <rte>" << kLineEnd;
    for (const auto& r : records) {
        if (r.GgaSentence.empty() || !r.MagValid) continue;
        out << "  <rtept lat=\"" << FormatFixed(r.Latitude, kCoordinateDecimals) << "\" lon=\""
            << FormatFixed(r.Longitude, kCoordinateDecimals) << "\">" << kLineEnd
            << "   <type>mark_target</type>" << kLineEnd << "  </rtept>" << kLineEnd;
    }
    out << " </rte>" << kLineEnd << "</gpx>";
    out.close();
    return out ? std::string() : "Cannot write file:" + path;
}

}  // namespace kv
