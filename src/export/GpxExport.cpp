// GPX 1.1 (http://www.topografix.com/GPX/1/1): the root in the GPX namespace with its schema
// location, one route, and after it the file's extensions, whose "class" element lies in the
// program's own namespace as the schema asks of anything inside <extensions>.
#include "export/GpxExport.h"

#include <cmath>

#include "common/SafeFile.h"
#include "common/Text.h"

namespace kv {

namespace {

constexpr char kLineEnd[] = "\r\n";
constexpr int kCoordinateDecimals = 8;
// Half the last written decimal: a longitude this close below 180 is written as 180, which the
// schema's longitude range (-180 inclusive to 180 exclusive) does not hold.
constexpr double kHalfLastDecimal = 0.5e-8;

std::string Head() {
    const std::string e = kLineEnd;
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + e + "<gpx" + e + "version=\"1.1\"" + e +
           "creator=\"Kelvorate\"" + e + "xmlns=\"" + kGpxNamespace + "\"" + e +
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"" + e + "xsi:schemaLocation=\"" +
           kGpxNamespace + " " + kGpxNamespace + "/gpx.xsd\"" + e + "xmlns:kelvorate=\"" +
           kGpxExtensionNamespace + "\">" + e + " <rte>" + e;
}

std::string Tail() {
    const std::string e = kLineEnd;
    return " </rte>" + e +
           " <extensions><kelvorate:class>Latitude/Longitude</kelvorate:class></extensions>" + e +
           "</gpx>";
}

// The same meridian in the schema's range [-180, 180) as written.
double SchemaLongitude(double lonDeg) {
    double lon = std::fmod(lonDeg, 360.0);
    if (lon < -180.0) lon += 360.0;
    if (lon >= 180.0 - kHalfLastDecimal) lon -= 360.0;
    return lon;
}

// A position a GPX reader can take: finite, latitude within the poles.
bool WritablePosition(const CMagRecord& r) {
    return std::isfinite(r.Latitude) && std::isfinite(r.Longitude) && std::fabs(r.Latitude) <= 90.0;
}

}  // namespace

std::string WriteAcquisitionGpx(const std::string& path, const RecordArray& records) {
    if (records.empty()) return {};
    return WriteFileAtomically(path, [&](AtomicFileOutput& out) {
        out.Write(Head());
        for (std::size_t i = 0; i < records.size(); ++i) {
            const CMagRecord& r = records[i];
            if (records.GgaSentence(i).empty() || !r.MagValid || !WritablePosition(r)) continue;
            const std::string text =
                "  <rtept lat=\"" + FormatFixed(r.Latitude, kCoordinateDecimals) + "\" lon=\"" +
                FormatFixed(SchemaLongitude(r.Longitude), kCoordinateDecimals) + "\">" + kLineEnd +
                "   <type>mark_target</type>" + kLineEnd + "  </rtept>" + kLineEnd;
            if (!out.Write(text)) break;
        }
        out.Write(Tail());
        return std::string();
    });
}

}  // namespace kv
