// GPX 1.1 route of the enabled GNSS-fixed positions of an acquisition.
#pragma once

#include <string>
#include <vector>

#include "model/MagRecord.h"

namespace kv {

// Replaces an existing file; no file (and empty text) for no records; error text otherwise.
std::string WriteAcquisitionGpx(const std::string& path, const std::vector<CMagRecord>& records);

}  // namespace kv
