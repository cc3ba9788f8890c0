#include "import/FileText.h"

#include <boost/filesystem.hpp>
#include <fstream>

namespace kv {

bool ReadWholeFile(const std::string& path, std::string& text) {
    boost::system::error_code ec;
    // Directories and devices have no text to read (and /dev/zero would never end).
    if (!boost::filesystem::is_regular_file(path, ec) || ec) return false;
    const auto size = boost::filesystem::file_size(path, ec);
    if (ec) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    text.resize(static_cast<std::size_t>(size));
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    return !in.bad();
}

}  // namespace kv
