// Text and number helpers shared by every reader and writer: classic locale, decimal point '.'.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <vector>

namespace kv {

// Leading and trailing white space (space, \t, \r, \n, \v, \f) removed.
std::string Trim(std::string_view text);

constexpr bool IsTrimmedWhite(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}
// TrimView of a text that has white space at one end at least.
std::string_view TrimEnds(std::string_view text);
// The same without a copy: a view into `text`. Readers trim every field of millions of rows,
// nearly all of which have nothing to trim: those return at once.
inline std::string_view TrimView(std::string_view text) {
    if (text.empty() || (!IsTrimmedWhite(text.front()) && !IsTrimmedWhite(text.back())))
        return text;
    return TrimEnds(text);
}

// Pieces between delimiter characters; empty pieces dropped, kept pieces trimmed.
std::vector<std::string> SplitTrimmed(std::string_view text, char delimiter);
// The same pieces without allocating: the first out.size() pieces are stored as views into
// `text`; the result is the total number of pieces (which may exceed out.size()).
std::size_t SplitTrimmedInto(std::string_view text, char delimiter,
                             std::span<std::string_view> out);

// Boost tokenizer over a set of delimiter characters, empty tokens dropped, not trimmed.
std::vector<std::string> Tokenize(std::string_view text, std::string_view delimiters);

// Longest leading decimal number after trimming; 0 for empty or non-numeric text. No allocation.
// A number beyond the double range reads as +-infinity, one below it as 0 (as strtod gives).
double ToDouble(std::string_view text);

// True when the whole text, trimmed, is one decimal number (as ToDouble reads it) of finite
// value, stored in `value`. "abc", "nan", "12abc", "" and "1e999" are not.
bool ReadFiniteNumber(std::string_view text, double& value);

// Leading decimal integer (leading white space skipped); empty gives 0, non-numeric 2147483647.
// Values beyond the int range saturate at 2147483647 / -2147483648.
int ToInt(std::string_view text);

// The whole text as one number, for values typed by a user or read from a model file: an optional
// leading '+', then a decimal number and nothing else (no blanks); a real must be finite and an
// integer must fit its type. False otherwise.
bool ParseExactNumber(std::string_view text, double& value);
template <class Integer>
requires std::is_integral_v<Integer>
bool ParseExactNumber(std::string_view text, Integer& value) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const char* last = text.data() + text.size();
    const auto [end, ec] = std::from_chars(text.data(), last, value);
    return !text.empty() && ec == std::errc() && end == last;
}

// Fixed notation with exactly `decimals` decimals.
std::string FormatFixed(double value, int decimals);

// Decimal integer, zero-filled on the left to `width` characters when width > 0 (a minus sign
// comes first and counts in the width: -5 at width 3 is "-05").
std::string FormatInt(long long value, int width = 0);

// Case-insensitive comparisons used for header keywords and file extensions.
bool EqualsNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);
bool ContainsNoCase(std::string_view text, std::string_view part);

}  // namespace kv
