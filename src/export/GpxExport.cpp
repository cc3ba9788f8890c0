#include "export/GpxExport.h"

#include "common/SafeFile.h"
#include "common/Text.h"

namespace kv {

namespace {
constexpr char kLineEnd[] = "\r\n";
constexpr int kCoordinateDecimals = 8;
}  // namespace

std::string WriteAcquisitionGpx(const std::string& path, const std::vector<CMagRecord>& records) {
    if (records.empty()) return {};
    return WriteFileAtomically(path, [&](AtomicFileOutput& out) {
        std::string text = std::string("<gpx") + kLineEnd + "version=\"1.1\"" + kLineEnd +
                           "creator=\"Kelvorate\">" + kLineEnd +
                           "  <extensions><class>Latitude/Longitude</class></extensions>" +
                           kLineEnd + " <rte>" + kLineEnd;
        out.Write(text);
        for (const auto& r : records) {
            if (r.GgaSentence.empty() || !r.MagValid) continue;
            text = "  <rtept lat=\"" + FormatFixed(r.Latitude, kCoordinateDecimals) + "\" lon=\"" +
                   FormatFixed(r.Longitude, kCoordinateDecimals) + "\">" + kLineEnd +
                   "   <type>mark_target</type>" + kLineEnd + "  </rtept>" + kLineEnd;
            if (!out.Write(text)) break;
        }
        out.Write(std::string(" </rte>") + kLineEnd + "</gpx>");
        return std::string();
    });
}

}  // namespace kv
