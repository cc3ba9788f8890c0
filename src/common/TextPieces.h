// Cutting one text line into trimmed pieces: the single splitting loop behind SplitTrimmed and
// its allocation-free form, and TextPieces, a fixed number of pieces held as
// views for the hot row loops of the readers.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "common/Text.h"

namespace kv {

// Cuts `text` at the delimiters that stopAt(from, end) finds (the first at or after `from`, or
// `end` when there is none) and calls emit(piece) for each piece in order. Pieces empty before
// trimming are dropped, kept pieces are trimmed, and a piece that trimming emptied is dropped
// only when it is the last one; so such a piece is held back until a later piece shows it is not
// the last.
template <typename StopAt, typename Emit>
inline void ForEachPieceUpTo(std::string_view text, StopAt stopAt, Emit&& emit) {
    bool pendingEmpty = false;
    const char* const end = text.data() + text.size();
    const char* begin = text.data();
    for (;;) {
        const char* stop = stopAt(begin, end);
        if (stop > begin) {
            const std::string_view piece =
                TrimView(std::string_view(begin, static_cast<std::size_t>(stop - begin)));
            if (pendingEmpty) {
                emit(std::string_view());
                pendingEmpty = false;
            }
            if (piece.empty())
                pendingEmpty = true;
            else
                emit(piece);
        }
        if (stop == end) break;
        begin = stop + 1;
    }
}

// Cuts `text` at every character for which isDelimiter is true, as ForEachPieceUpTo cuts. A
// plain byte loop: fields are a few characters long, shorter than a library search is worth
// calling for.
template <typename IsDelimiter, typename Emit>
inline void ForEachTextPiece(std::string_view text, IsDelimiter isDelimiter, Emit&& emit) {
    ForEachPieceUpTo(
        text,
        [&](const char* from, const char* end) {
            while (from < end && !isDelimiter(*from)) ++from;
            return from;
        },
        emit);
}

template <std::size_t N>
class TextPieces {
public:
    // Cuts `text` at `delimiter` with the rules of SplitTrimmed. Only the first N pieces are
    // kept; Count() is the total.
    void Split(std::string_view text, char delimiter) {
        count_ = 0;
        ForEachTextPiece(
            text, [delimiter](char c) { return c == delimiter; },
            [this](std::string_view piece) { Keep(piece); });
    }
    // The same for delimiters far apart (the apostrophes around a row's sentences, a hundred
    // characters long), found by the library's search.
    void SplitSparse(std::string_view text, char delimiter) {
        count_ = 0;
        ForEachPieceUpTo(
            text,
            [delimiter](const char* from, const char* end) {
                const void* at = std::memchr(from, delimiter, static_cast<std::size_t>(end - from));
                return at != nullptr ? static_cast<const char*>(at) : end;
            },
            [this](std::string_view piece) { Keep(piece); });
    }

    std::size_t Count() const { return count_; }

    // Piece i, or empty text when there is no such piece (a missing field reads as 0).
    std::string_view operator[](std::size_t i) const {
        return i < count_ && i < N ? pieces_[i] : std::string_view();
    }

private:
    void Keep(std::string_view piece) {
        if (count_ < N) pieces_[count_] = piece;
        ++count_;
    }

    std::array<std::string_view, N> pieces_{};
    std::size_t count_ = 0;
};

}  // namespace kv
