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
        SplitWhere(text, [delimiter](char c) { return c == delimiter; });
    }

    // The pieces of an NMEA sentence, cut at ',' and '*' by the same rules (as SplitNmea).
    void SplitNmea(std::string_view text) {
        SplitWhere(text, [](char c) { return c == ',' || c == '*'; });
    }

    std::size_t Count() const { return count_; }

    // Piece i, or empty text when there is no such piece (a missing field reads as 0).
    std::string_view operator[](std::size_t i) const {
        return i < count_ && i < N ? pieces_[i] : std::string_view();
    }

private:
    // A plain byte loop: fields are a few characters long, shorter than a library search is
    // worth calling for.
    template <typename IsDelimiter>
    void SplitWhere(std::string_view text, IsDelimiter isDelimiter) {
        count_ = 0;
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
                    Add(std::string_view());
                    pendingEmpty = false;
                }
                if (piece.empty())
                    pendingEmpty = true;
                else
                    Add(piece);
            }
            if (stop == end) break;
            begin = stop + 1;
        }
    }

    void Add(std::string_view piece) {
        if (count_ < N) pieces_[count_] = piece;
        ++count_;
    }

    std::array<std::string_view, N> pieces_{};
    std::size_t count_ = 0;
};

}  // namespace kv
