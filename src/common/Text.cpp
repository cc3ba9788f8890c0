// Text and number helpers. Everything here is independent of the global locale: white space is
// the six classic characters, numbers use '.' and are read and written with <charconv>.
#include "common/Text.h"

#include <array>
#include <boost/algorithm/string/predicate.hpp>
#include <boost/algorithm/string/trim.hpp>
#include <boost/tokenizer.hpp>
#include <charconv>
#include <cmath>
#include <limits>
#include <locale>

#include "common/TextPieces.h"

namespace kv {

namespace {

bool IsWhite(char c) {
    return IsTrimmedWhite(c);
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

constexpr int kNoInteger = std::numeric_limits<int>::max();  // ToInt of non-numeric text
constexpr std::size_t kTypicalTokens = 8;

template <typename IsDelimiter>
std::vector<std::string> SplitInto(std::string_view text, IsDelimiter isDelimiter) {
    std::vector<std::string> pieces;
    ForEachTextPiece(text, isDelimiter, [&](std::string_view p) { pieces.emplace_back(p); });
    return pieces;
}

template <typename IsDelimiter>
std::size_t SplitIntoViews(std::string_view text, IsDelimiter isDelimiter,
                           std::span<std::string_view> out) {
    std::size_t count = 0;
    ForEachTextPiece(text, isDelimiter, [&](std::string_view p) {
        if (count < out.size()) out[count] = p;
        ++count;
    });
    return count;
}

// from_chars reports a number it cannot hold as out of range without a value: give the limit
// strtod would give, infinity for a huge magnitude, zero for a tiny one.
double OutOfRangeMagnitude(std::string_view number) {
    int order = 0;  // decimal position of the first significant digit
    bool seenPoint = false, seenDigit = false;
    std::size_t i = 0;
    for (; i < number.size() && number[i] != 'e' && number[i] != 'E'; ++i) {
        const char c = number[i];
        if (c == '.') {
            seenPoint = true;
        } else if (!seenDigit && c == '0') {
            if (seenPoint) --order;
        } else {
            seenDigit = true;
            if (!seenPoint) ++order;
        }
    }
    long long exponent = 0;
    if (i < number.size()) {
        bool negative = false;
        ++i;
        if (i < number.size() && (number[i] == '+' || number[i] == '-'))
            negative = number[i++] == '-';
        for (; i < number.size() && exponent < 100000000; ++i)
            exponent = exponent * 10 + (number[i] - '0');
        if (negative) exponent = -exponent;
    }
    return order + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
}

}  // namespace

std::string_view TrimEnds(std::string_view text) {
    return boost::algorithm::trim_copy_if(text, IsWhite);
}

std::string Trim(std::string_view text) {
    return std::string(TrimView(text));
}

std::vector<std::string> SplitTrimmed(std::string_view text, char delimiter) {
    return SplitInto(text, [delimiter](char c) { return c == delimiter; });
}

std::size_t SplitTrimmedInto(std::string_view text, char delimiter,
                             std::span<std::string_view> out) {
    return SplitIntoViews(
        text, [delimiter](char c) { return c == delimiter; }, out);
}

std::vector<std::string> Tokenize(std::string_view text, std::string_view delimiters) {
    using Separator = boost::char_separator<char>;
    using Tokenizer = boost::tokenizer<Separator, std::string_view::const_iterator, std::string>;
    const std::string dropped(delimiters);
    const Separator separator(dropped.c_str(), "", boost::drop_empty_tokens);
    const Tokenizer tokens(text.begin(), text.end(), separator);
    std::vector<std::string> out;
    out.reserve(kTypicalTokens);  // one allocation for a date, a time or a header line
    out.assign(tokens.begin(), tokens.end());
    return out;
}

namespace {

constexpr std::size_t kMaxExactDigits = 19;                          // a uint64 holds them all
constexpr std::uint64_t kMaxExactMantissa = std::uint64_t{1} << 53;  // doubles are exact to here
constexpr std::array<double, 23> kExactPowersOfTen = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Reads the longest leading decimal number of `t` into `value`; the number of characters it
// took, 0 when `t` starts with no number.
std::size_t ReadLeadingNumber(std::string_view t, double& value) {
    value = 0.0;
    std::size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    const std::size_t start = i;  // from_chars takes no sign
    std::size_t mantissaDigits = 0, fractionDigits = 0;
    std::uint64_t mantissa = 0;  // exact while mantissaDigits <= kMaxExactDigits
    for (; i < t.size() && IsDigit(t[i]); ++i, ++mantissaDigits)
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(t[i] - '0');
    if (i < t.size() && t[i] == '.') {
        for (++i; i < t.size() && IsDigit(t[i]); ++i, ++mantissaDigits, ++fractionDigits)
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(t[i] - '0');
    }
    if (mantissaDigits == 0) return 0;
    bool exponent = false;
    // An exponent belongs to the number only when at least one digit follows ("1e" reads 1).
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
        if (j < t.size() && IsDigit(t[j])) {
            while (j < t.size() && IsDigit(t[j])) ++j;
            i = j;
            exponent = true;
        }
    }
    // Clinger's fast path: an integer up to 2^53 and a power of ten up to 1e22 are both exact
    // doubles, and one correctly rounded division gives the double nearest the decimal number,
    // which is what from_chars gives. Logged values (a dozen digits at most) all take it.
    if (!exponent && mantissaDigits <= kMaxExactDigits && mantissa <= kMaxExactMantissa &&
        fractionDigits < kExactPowersOfTen.size()) {
        value = static_cast<double>(mantissa) / kExactPowersOfTen[fractionDigits];
        if (negative) value = -value;
        return i;
    }
    const std::string_view number = t.substr(start, i - start);
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value,
                                        std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) value = OutOfRangeMagnitude(number);
    if (negative) value = -value;
    return i;
}

}  // namespace

double ToDouble(std::string_view text) {
    double value = 0.0;
    ReadLeadingNumber(TrimView(text), value);
    return value;
}

bool ReadFiniteNumber(std::string_view text, double& value) {
    const std::string_view t = TrimView(text);
    const std::size_t used = ReadLeadingNumber(t, value);
    return used > 0 && used == t.size() && std::isfinite(value);
}

bool ParseExactNumber(std::string_view text, double& value) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const char* last = text.data() + text.size();
    const auto [end, ec] = std::from_chars(text.data(), last, value);
    return !text.empty() && ec == std::errc() && end == last && std::isfinite(value);
}

int ToInt(std::string_view text) {
    if (text.empty()) return 0;
    std::size_t i = 0;
    while (i < text.size() && IsWhite(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i >= text.size() || !IsDigit(text[i])) return kNoInteger;
    constexpr long long kLimit = 2147483648LL;  // |INT_MIN|; larger magnitudes saturate
    long long magnitude = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        magnitude = magnitude * 10 + (text[i] - '0');
        if (magnitude > kLimit) magnitude = kLimit;
    }
    if (negative) return static_cast<int>(-magnitude);
    return magnitude >= kLimit ? kNoInteger : static_cast<int>(magnitude);
}

std::string FormatFixed(double value, int decimals) {
    if (decimals < 0) decimals = 0;
    // The longest fixed text of a double is about 310 integer digits plus the decimals.
    std::string out(static_cast<std::size_t>(decimals) + 330, '\0');
    const auto result = std::to_chars(out.data(), out.data() + out.size(), value,
                                      std::chars_format::fixed, decimals);
    out.resize(result.ec == std::errc() ? static_cast<std::size_t>(result.ptr - out.data()) : 0);
    return out;
}

std::string FormatInt(long long value, int width) {
    char digits[24];
    const bool negative = value < 0;
    // Format the magnitude so that zero fill goes between the sign and the digits.
    const unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(value)
                                                  : static_cast<unsigned long long>(value);
    const auto result = std::to_chars(digits, digits + sizeof digits, magnitude);
    const std::size_t length = static_cast<std::size_t>(result.ptr - digits);
    const std::size_t fill =
        width > 0 && static_cast<std::size_t>(width) > length + (negative ? 1 : 0)
            ? static_cast<std::size_t>(width) - length - (negative ? 1 : 0)
            : 0;
    std::string out;
    out.reserve(length + fill + 1);
    if (negative) out.push_back('-');
    out.append(fill, '0');
    out.append(digits, length);
    return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return boost::algorithm::iequals(a, b, std::locale::classic());
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return boost::algorithm::istarts_with(text, prefix, std::locale::classic());
}

bool ContainsNoCase(std::string_view text, std::string_view part) {
    return boost::algorithm::icontains(text, part, std::locale::classic());
}

}  // namespace kv
