// Cutting one text line into trimmed pieces: the single splitting loop behind SplitTrimmed and
// its allocation-free form, and TextPieces, a fixed number of pieces held as
// views for the hot row loops of the readers.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "common/Text.h"

namespace kv {

// Cuts `text` at every character for which isDelimiter is true and calls emit(piece) for each
// piece in order. Pieces empty before trimming are dropped, kept pieces are trimmed, and a piece
// that trimming emptied is dropped only when it is the last one; so such a piece is held back
// until a later piece shows it is not the last. A plain byte loop: fields are a few characters
// long, shorter than a library search is worth calling for.
template <typename IsDelimiter, typename Emit>
inline void ForEachTextPiece(std::string_view text, IsDelimiter isDelimiter, Emit&& emit) {
    bool pendingEmpty = false;
    const char* const end = text.data() + text.size();
    const char* begin = text.data();
    for (;;) {
        const char* stop = begin;
        while (stop < end && !isDelimiter(*stop)) ++stop;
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

template <std::size_t N>
class TextPieces {
public:
    // Cuts `text` at `delimiter` with the rules of SplitTrimmed. Only the first N pieces are
    // kept; Count() is the total.
    void Split(std::string_view text, char delimiter) {
        SplitWhere(text, [delimiter](char c) { return c == delimiter; });
    }

    std::size_t Count() const { return count_; }

    // Piece i, or empty text when there is no such piece (a missing field reads as 0).
    std::string_view operator[](std::size_t i) const {
        return i < count_ && i < N ? pieces_[i] : std::string_view();
    }

private:
    template <typename IsDelimiter>
    void SplitWhere(std::string_view text, IsDelimiter isDelimiter) {
        count_ = 0;
        ForEachTextPiece(text, isDelimiter, [this](std::string_view piece) {
            if (count_ < N) pieces_[count_] = piece;
            ++count_;
        });
    }

    std::array<std::string_view, N> pieces_{};
    std::size_t count_ = 0;
};

}  // namespace kv
