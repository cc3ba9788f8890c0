// Reading the GIS products back through GDAL in the export tests.
#pragma once

#include <gdal_priv.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "export/GdalOutput.h"

namespace kv::fixture {

// flags: GDAL_OF_RASTER or GDAL_OF_VECTOR.
inline DatasetPtr OpenGdal(const std::string& path, unsigned flags) {
    EnsureGdalRegistered();
    return DatasetPtr(GDALDataset::Open(path.c_str(), flags | GDAL_OF_READONLY));
}

// Names of the files in a folder, sorted: what an export left behind.
inline std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace kv::fixture
