// GPX 1.1 route of the enabled GNSS-fixed positions of an acquisition.
#pragma once

#include <string>
#include <vector>

#include "model/RecordArray.h"

namespace kv {

// The GPX 1.1 namespace, and the program's own one for what it adds inside <extensions>.
inline constexpr char kGpxNamespace[] = "http://www.topografix.com/GPX/1/1";
inline constexpr char kGpxExtensionNamespace[] = "urn:kelvorate:gpx:1";

// Replaces an existing file; no file (and empty text) for no records; error text otherwise.
// Positions no GPX reader takes (latitude beyond the poles, not a number) are left out, and
// longitudes are written in -180 to 180 degrees.
std::string WriteAcquisitionGpx(const std::string& path, const RecordArray& records);

}  // namespace kv
