// Whole-file reading and the line rules shared by the importers: every line trimmed, lines that
// are empty after trimming ignored.
#pragma once

#include <string>
#include <string_view>

#include "common/Text.h"

namespace kv {

// The bytes of a whole file (a log may be 250 MB), in pages allocated in one piece.
class FileBytes {
public:
    FileBytes() = default;
    ~FileBytes();
    FileBytes(FileBytes&& other) noexcept;
    FileBytes& operator=(FileBytes&& other) noexcept;
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;

    std::string_view View() const { return {data_, size_}; }
    void Reset();

private:
    friend bool ReadWholeFile(const std::string& path, FileBytes& bytes);
    char* data_ = nullptr;       // anonymous mapping of capacity_ bytes
    std::size_t size_ = 0;       // bytes read
    std::size_t capacity_ = 0;
};

// Reads a regular file whole; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, FileBytes& bytes);

// Calls `line` with every line of `text`, trimmed, that is not empty, in file order.
template <typename Fn>
void ForEachLine(std::string_view text, Fn&& line) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view trimmed = TrimView(text.substr(begin, end - begin));
        if (!trimmed.empty()) line(trimmed);
        begin = end + 1;
    }
}

}  // namespace kv
