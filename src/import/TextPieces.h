// A fixed number of pieces of one text line, held as views: the allocation-free form of
// SplitTrimmed for the hot row loops of the importers.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "common/Text.h"

namespace kv {

template <std::size_t N>
class TextPieces {
public:
    // Cuts `text` at `delimiter` with the rules of SplitTrimmed: pieces empty before trimming
    // are dropped, kept pieces are trimmed, a trailing piece that trimming emptied is removed.
    // Only the first N pieces are kept; Count() is the total.
    void Split(std::string_view text, char delimiter) {
        count_ = 0;
        bool pendingEmpty = false;
        std::size_t begin = 0;
        while (begin <= text.size()) {
            std::size_t end = text.find(delimiter, begin);
            if (end == std::string_view::npos) end = text.size();
            if (end > begin) {
                const std::string_view piece = TrimView(text.substr(begin, end - begin));
                if (pendingEmpty) {
                    Add(std::string_view());
                    pendingEmpty = false;
                }
                if (piece.empty())
                    pendingEmpty = true;
                else
                    Add(piece);
            }
            begin = end + 1;
        }
    }

    std::size_t Count() const { return count_; }

    // Piece i, or empty text when there is no such piece (a missing field reads as 0).
    std::string_view operator[](std::size_t i) const {
        return i < count_ && i < N ? pieces_[i] : std::string_view();
    }

private:
    void Add(std::string_view piece) {
        if (count_ < N) pieces_[count_] = piece;
        ++count_;
    }

    std::array<std::string_view, N> pieces_{};
    std::size_t count_ = 0;
};

}  // namespace kv
