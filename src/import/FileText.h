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
    char* data_ = nullptr;  // anonymous mapping of capacity_ bytes
    std::size_t size_ = 0;  // bytes read
    std::size_t capacity_ = 0;
};

// Reads a regular file whole; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, FileBytes& bytes);

// Reads a regular file a window at a time, each window cut just after its last line end, so
// that a large file is never held whole. A line longer than the window widens it. The bytes are
// read, not mapped, for the reason ReadWholeFile gives; only the size the file had when it was
// opened is read.
class LineWindowReader {
public:
    explicit LineWindowReader(std::size_t windowBytes);
    ~LineWindowReader();
    LineWindowReader(const LineWindowReader&) = delete;
    LineWindowReader& operator=(const LineWindowReader&) = delete;

    // Opens the file and reads its first window; false when it cannot be opened or read.
    bool Open(const std::string& path);
    std::size_t FileSize() const { return fileSize_; }
    // The file's first bytes (up to a window of them), before the first window is taken.
    std::string_view Start() const { return {buffer_, end_}; }
    // The next window of whole lines (the last one ends where the file ends); false at the end
    // of the file and when reading failed (Failed() tells which).
    bool Next(std::string_view& window);
    bool Failed() const { return failed_; }

private:
    bool Fill();
    bool Widen();
    std::size_t WindowEnd() const;

    int fd_ = -1;
    char* buffer_ = nullptr;  // anonymous mapping of capacity_ bytes
    std::size_t capacity_ = 0;
    std::size_t begin_ = 0;  // first byte not yet handed out
    std::size_t end_ = 0;    // bytes in the buffer
    std::size_t fileSize_ = 0;
    std::size_t read_ = 0;  // bytes of the file read so far
    bool failed_ = false;
};

// Calls `line(text, number)` with every line of `text`, trimmed, that is not empty, in file
// order; `number` counts lines from 1 as an editor shows them. A line ends with a line feed, a
// carriage return and line feed, or a lone carriage return (as old Macintosh tools write them).
// Returns the number of lines, empty ones included: the numbering of text that follows `text`
// after a line feed continues from it.
template <typename Fn>
std::size_t ForEachNumberedLine(std::string_view text, Fn&& line) {
    auto emit = [&](std::string_view piece, std::size_t number) {
        const std::string_view trimmed = TrimView(piece);
        if (!trimmed.empty()) line(trimmed, number);
    };
    std::size_t begin = 0;
    std::size_t number = 1;
    while (begin < text.size()) {
        std::size_t stop = text.find('\n', begin);
        if (stop == std::string_view::npos) stop = text.size();
        const std::string_view segment = text.substr(begin, stop - begin);
        // A carriage return ends a line too, unless it is the last character before the feed.
        std::size_t from = 0;
        for (std::size_t cr = segment.find('\r');
             cr != std::string_view::npos && cr + 1 < segment.size();
             cr = segment.find('\r', from)) {
            emit(segment.substr(from, cr - from), number++);
            from = cr + 1;
        }
        emit(segment.substr(from), number++);
        begin = stop + 1;
    }
    return number - 1;
}

// Calls `line` with every line of `text`, trimmed, that is not empty, in file order.
template <typename Fn>
void ForEachLine(std::string_view text, Fn&& line) {
    ForEachNumberedLine(text, [&](std::string_view l, std::size_t) { line(l); });
}

// True when the bytes (the start of a file will do) are UTF-16 text: with a byte-order mark, or
// recognised by its zero bytes.
bool IsUtf16Text(std::string_view bytes);
// Bytes of a UTF-8 byte-order mark at the start of `bytes`: 0 or 3.
std::size_t Utf8MarkBytes(std::string_view bytes);

// The text of a file's bytes as the readers take it: 8-bit text without a UTF-8 byte-order mark.
// UTF-16 text (with a byte-order mark, or recognised by its zero bytes) is converted to UTF-8
// into `converted`, which then holds the returned text.
std::string_view TextOfBytes(std::string_view bytes, std::string& converted);

// Rows of a file that were not used, counted for the message that says so.
struct DroppedRows {
    std::size_t Count = 0;
    std::size_t FirstLine = 0;  // line number of the first, 1-based
    void Add(std::size_t line) {
        if (Count++ == 0) FirstLine = line;
    }
    // "<path>: dropped <count> row(s) <what>; the first is line <n>." or empty text when none.
    std::string Describe(const std::string& path, const std::string& what) const;
};

}  // namespace kv
