/*
 * Checks the text helpers of common/Text.h: trimming, three splitters, leading-number readers,
 * whole-text parsers, fixed and zero-padded formatting and case-insensitive matching. Most tests
 * loop over a table of inputs and expected outputs and stream the input on failure so the failing
 * row is named. Number reading is also compared bit for bit with std::from_chars and std::strtod
 * on texts from seeded generators, so any failure reproduces on every run. One test swaps the
 * global C and C++ locales and restores them at its end; it uses only EXPECT checks, so the
 * restoring lines run even when a check fails.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale>
#include <random>
#include <string>
#include <vector>

#include "common/Text.h"

namespace kv {
namespace {

using Pieces = std::vector<std::string>;

// Only the six characters space, tab, CR, LF, vertical tab and form feed are stripped, and only at
// the two ends, so the inner space of "abc d" stays; TrimView gives the same result as a view.
TEST(TextTest, TrimRemovesTheSixClassicWhiteSpaceCharacters) {
    EXPECT_EQ(Trim(" \t\r\n\v\fabc d \t\r\n\v\f"), "abc d");
    EXPECT_EQ(Trim(""), "");
    EXPECT_EQ(Trim(" \t "), "");
    EXPECT_EQ(TrimView("  x "), "x");
}

struct SplitCase {
    const char* text;
    char delimiter;
    Pieces expected;
};

// Rule traced by the rows: a piece empty before trimming is dropped, a piece blank only after
// trimming is kept as "", except that the last remaining piece is removed when blank. In "a, ,,"
// the two empty pieces go first, leaving " " last, so it is removed too and only "a" remains.
TEST(TextTest, SplitTrimmedDropsEmptyPiecesAndOnlyATrailingBlankOne) {
    const SplitCase cases[] = {
        {"", ',', {}},
        {"a,b,c", ',', {"a", "b", "c"}},
        {" a , b ,c ", ',', {"a", "b", "c"}},
        {"a,,b", ',', {"a", "b"}},  // empty before trimming: dropped
        {",a,b,", ',', {"a", "b"}},
        {"a, ,b", ',', {"a", "", "b"}},  // blank in the middle is kept, trimmed
        {"a,b, ", ',', {"a", "b"}},      // blank last piece removed
        {"a, , ", ',', {"a", ""}},       // only the very last one is removed
        {"a, ,,", ',', {"a"}},           // the blank one is last once "" is dropped
        {" ", ',', {}},
        {"x;y", ',', {"x;y"}},
        {"x;y", ';', {"x", "y"}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitTrimmed(c.text, c.delimiter), c.expected) << c.text;
}

// The returned count must equal the full piece count even when it exceeds the three view slots,
// e.g. "$GNGGA,1,,2,*47" gives four pieces once the empty one is dropped.
TEST(TextTest, ViewSplittersMatchTheAllocatingOnes) {
    const char* texts[] = {"$GNGGA,1,,2,*47", "a, ,b, ", "", ",,,", "a, , ,*", "x", "a*b,c"};
    for (const char* t : texts) {
        std::string_view views[3];
        const Pieces commas = SplitTrimmed(t, ',');
        const std::size_t m = SplitTrimmedInto(t, ',', views);
        ASSERT_EQ(m, commas.size()) << t;
        // The i < 3 bound keeps the loop inside the array when m is larger, so only the first
        // three views are compared with the allocated pieces.
        for (std::size_t i = 0; i < m && i < 3; ++i) EXPECT_EQ(views[i], commas[i]) << t;
    }
}

// Any character of the set splits, runs of delimiters give no empty tokens and nothing is trimmed,
// so the "\r" in " a\r" survives because it is not in the set.
TEST(TextTest, TokenizeDropsDelimitersAndEmptyTokensWithoutTrimming) {
    EXPECT_EQ(Tokenize("2021/05/03", "/- "), (Pieces{"2021", "05", "03"}));
    EXPECT_EQ(Tokenize("05-03-21", "/- "), (Pieces{"05", "03", "21"}));
    EXPECT_EQ(Tokenize("14:07:09.045", ":. "), (Pieces{"14", "07", "09", "045"}));
    EXPECT_EQ(Tokenize("Mag,  Latitude\tLongitude,,", ", \t"),
              (Pieces{"Mag", "Latitude", "Longitude"}));
    EXPECT_EQ(Tokenize(" a\r", ", "), (Pieces{"a\r"}));
    EXPECT_EQ(Tokenize("", ","), Pieces{});
}

struct DoubleCase {
    const char* text;
    double expected;
};

// Leading white space is skipped, then an optional sign, digits with an optional point, and an
// exponent only when digits follow it; text with no digits gives 0. Hex, inf and nan are not read,
// and "1,5" stops at the comma.
TEST(TextTest, ToDoubleReadsTheLongestLeadingDecimalNumber) {
    const DoubleCase cases[] = {
        {"", 0.0},
        {"   ", 0.0},
        {"12abc", 12.0},
        {"abc", 0.0},
        {"  -37.1234567 ", -37.1234567},
        {"+5", 5.0},
        {"-", 0.0},
        {"+", 0.0},
        {".5", 0.5},
        {"-.5", -0.5},
        {"5.", 5.0},
        {".", 0.0},
        {"-.", 0.0},
        {"1e", 1.0},
        {"1e+", 1.0},
        {"1e-", 1.0},
        {"1e3", 1000.0},
        {"2.5E-2x", 0.025},
        {"1.5e+2", 150.0},
        {"0x1A", 0.0},
        {"inf", 0.0},
        {"nan", 0.0},
        {"1,5", 1.0},
        {"\t545.4\r\n", 545.4},
        {"00012.50", 12.5},
        {"1.2.3", 1.2},
        {"e5", 0.0},
        {"--1", 0.0},
        {"48071.25", 48071.25},
        {"-122.123456789012", -122.123456789012},
    };
    for (const auto& c : cases) EXPECT_EQ(ToDouble(c.text), c.expected) << '"' << c.text << '"';
}

// Short numbers are read by a shortcut (an exact integer divided by an exact power of ten);
// every number must still give the double from_chars gives, the nearest one.
TEST(TextTest, ToDoubleGivesTheNearestDoubleAsFromCharsDoes) {
    // The reference reads the digits after any '-' and negates the result, so "-0.000" yields -0.0
    // and the memcmp below demands the sign bit as well.
    auto reference = [](const std::string& text) {
        const bool negative = text.front() == '-';
        double v = 0.0;
        std::from_chars(text.data() + negative, text.data() + text.size(), v);
        return negative ? -v : v;
    };
    // Hand-picked texts around 2^53, beyond 19 digits, near the smallest normal and subnormal
    // doubles, where reading through an integer and a power of ten could round to a different
    // double.
    std::vector<std::string> texts = {
        "9007199254740992",
        "9007199254740993",
        "9007199254740995",
        "900719925474099.3",
        "0.1",
        "0.3",
        "1.7976931348623157",
        "0.0000000000000000000001",
        "0.00000000000000000000001",
        "1234567890123456789",
        "12345678901234567890",
        "-0.000",
        "48.04004897",
        "11.64060758",
        "-9.999999999999999999",
        "0.30000000000000004",
        "2.2250738585072014",
        "123456789.123456789",
        "99999999999999999999.9999",
        "5e-324",
        "0.000000000000000000000000001",
    };
    // Numbers of 1 to 20 digits with the point anywhere.
    std::mt19937_64 random(12345);
    // Each text gets a minus in about one case of three, 1 to 20 digits, and a point before digit
    // index point; point == digits puts no point at all, since the loop never reaches that index.
    for (int n = 0; n < 20000; ++n) {
        std::string t = random() % 3 == 0 ? "-" : "";
        const std::size_t digits = 1 + random() % 20;
        const std::size_t point = random() % (digits + 1);
        for (std::size_t i = 0; i < digits; ++i) {
            if (i == point) t += '.';
            t += static_cast<char>('0' + random() % 10);
        }
        texts.push_back(t);
    }
    for (const std::string& t : texts) {
        const double got = ToDouble(t), expected = reference(t);
        // memcmp compares bits, so -0.0 against 0.0 fails here, which EXPECT_EQ on doubles would
        // not catch.
        EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << t;
    }
}

// Past the double range the result saturates to signed infinity and below the smallest subnormal
// it becomes 0; the mantissa shifts the exponent, so 0.0001e313 is 1e309 and overflows, and an
// exponent too long for any integer still gives infinity.
TEST(TextTest, ToDoubleOutOfRangeGivesInfinityOrZeroLikeStrtod) {
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(ToDouble("1e400"), inf);
    EXPECT_EQ(ToDouble("-1e400"), -inf);
    EXPECT_EQ(ToDouble("1e-400"), 0.0);
    EXPECT_EQ(ToDouble("0.000001e-320"), 0.0);
    EXPECT_EQ(ToDouble("123456789e310"), inf);
    EXPECT_EQ(ToDouble("0.0001e313"), inf);
    EXPECT_EQ(ToDouble("1e99999999999999999999"), inf);
}

// A decimal comma, as a German user's locale would give to C++ streams.
struct CommaDecimal : std::numpunct<char> {
    // As the global C++ locale this would make stream formatting write 1234.5 as "1.234,50"; the
    // checks below expect no such grouping or comma.
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

TEST(TextTest, NumbersIgnoreTheGlobalLocale) {
    // Qt sets the C locale from the environment; numbers must not follow it.
    const std::locale savedCpp =
        std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    // A nullptr argument only queries; the name is copied because a later setlocale call may
    // overwrite the returned buffer.
    const char* old = std::setlocale(LC_ALL, nullptr);
    const std::string savedC = old ? old : "C";
    // Where the machine lacks this locale setlocale fails and the C locale stays, so the checks
    // still pass but cover less.
    std::setlocale(LC_ALL, "de_DE.UTF-8");  // used when the machine has it
    EXPECT_EQ(ToDouble("1.5"), 1.5);
    EXPECT_EQ(ToDouble("1,5"), 1.0);
    EXPECT_EQ(FormatFixed(1234.5, 2), "1234.50");
    EXPECT_EQ(FormatInt(12345, 0), "12345");
    // The '.' ends the integer instead of acting as a thousands separator, so the result is 1, not
    // 1234.
    EXPECT_EQ(ToInt("1.234"), 1);
    // Restored in reverse order of setting, so the process leaves with its former C and C++
    // locales.
    std::setlocale(LC_ALL, savedC.c_str());
    std::locale::global(savedCpp);
}

struct IntCase {
    const char* text;
    int expected;
};

TEST(TextTest, ToIntReadsALeadingIntegerOrGivesTheNoNumberMark) {
    // kNone is INT_MAX, so the text "2147483647" cannot be told apart from no number and is
    // expected as kNone; larger values also give kNone while values below INT_MIN clamp to
    // INT_MIN. The empty text gives 0, unlike a blank one.
    constexpr int kNone = 2147483647;
    const IntCase cases[] = {
        {"", 0},
        {"08", 8},
        {"  12", 12},
        {"12abc", 12},
        {"-7", -7},
        {"+7", 7},
        {"abc", kNone},
        {" ", kNone},
        {"-", kNone},
        {"1.9", 1},
        {"2147483647", kNone},
        {"2147483646", 2147483646},
        {"99999999999", kNone},
        {"-2147483648", -2147483647 - 1},
        {"-99999999999", -2147483647 - 1},
        {"\t\n3", 3},
        {"12 ", 12},
    };
    for (const auto& c : cases) EXPECT_EQ(ToInt(c.text), c.expected) << '"' << c.text << '"';
}

TEST(TextTest, ParseExactNumberTakesTheWholeTextOrNothing) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    // Success needs the whole text to be one number: surrounding spaces, trailing characters,
    // values beyond double range, nan, inf and a doubled sign all fail; a single '+' is allowed.
    const Case reals[] = {
        {"2.5", true, 2.5}, {"+2.5", true, 2.5}, {"-1e3", true, -1000.0}, {"7", true, 7.0},
        {"", false, 0},     {"+", false, 0},     {" 2.5", false, 0},      {"2.5 ", false, 0},
        {"2.5x", false, 0}, {"1e999", false, 0}, {"nan", false, 0},       {"inf", false, 0},
        {"++1", false, 0},
    };
    for (const Case& c : reals) {
        // v is compared only when parsing succeeded, so what a failed call leaves in it is not
        // checked.
        double v = -1;
        EXPECT_EQ(ParseExactNumber(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    // The int overload refuses a fraction and a value one past INT_MAX; the uint64_t one accepts
    // its full maximum and refuses a minus sign.
    int i = 0;
    EXPECT_TRUE(ParseExactNumber("+42", i));
    EXPECT_EQ(i, 42);
    EXPECT_FALSE(ParseExactNumber("4.2", i));
    EXPECT_FALSE(ParseExactNumber("2147483648", i));
    std::uint64_t seed = 0;
    EXPECT_TRUE(ParseExactNumber("18446744073709551615", seed));
    EXPECT_EQ(seed, 18446744073709551615ull);
    EXPECT_FALSE(ParseExactNumber("-1", seed));
}

// Rounding follows the stored binary value: halfway cases go to even (2.5 gives "2", 3.5 gives
// "4", -0.25 gives "-0.2"), and -1.005 is stored slightly nearer -1.00, so it gives "-1.0". A
// negative decimal count acts as zero.
TEST(TextTest, FormatFixedWritesExactlyTheDecimalsAsked) {
    struct Case {
        double value;
        int decimals;
        const char* expected;
    } cases[] = {
        {0.9, 3, "0.900"},
        {545.4, 2, "545.40"},
        {-1.005, 1, "-1.0"},
        {2.5, 0, "2"},
        {3.5, 0, "4"},
        {-0.25, 1, "-0.2"},
        {1e20, 2, "100000000000000000000.00"},
        {48123.456789, 6, "48123.456789"},
        {-122.3, 8, "-122.30000000"},
        {7.0, -3, "7"},
        {1e300, 1, nullptr},
    };
    for (const auto& c : cases) {
        const std::string text = FormatFixed(c.value, c.decimals);
        // A nullptr expectation marks 1e300, whose digits are not spelled out; only its length and
        // the absence of an exponent are checked.
        if (c.expected) {
            EXPECT_EQ(text, c.expected) << c.value;
        } else {
            EXPECT_EQ(text.size(), 303u);  // 301 integer digits, the point, one decimal
            EXPECT_EQ(text.find('e'), std::string::npos);
        }
    }
}

// Zeros go between the sign and the digits and the sign counts toward the width, so -5 at width 3
// is "-05"; a width smaller than the digits never cuts them, and LLONG_MIN, whose magnitude no
// long long holds, is written in full.
TEST(TextTest, FormatIntFillsWithZerosAfterTheSign) {
    struct Case {
        long long value;
        int width;
        const char* expected;
    } cases[] = {
        {5, 0, "5"},
        {5, 3, "005"},
        {2021, 4, "2021"},
        {12345, 3, "12345"},
        {-5, 3, "-05"},
        {-5, 0, "-5"},
        {0, 2, "00"},
        {45, 3, "045"},
        {-9223372036854775807LL - 1, 0, "-9223372036854775808"},
        {2147483647, 0, "2147483647"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatInt(c.value, c.width), c.expected) << c.value;
}

// An empty needle is contained in any text, and a prefix longer than the text never matches.
TEST(TextTest, CaseInsensitiveComparisons) {
    EXPECT_TRUE(EqualsNoCase("Latitude", "LATITUDE"));
    EXPECT_FALSE(EqualsNoCase("Latitude", "Latitud"));
    EXPECT_TRUE(StartsWithNoCase("$gngga,1", "$GNGGA"));
    EXPECT_FALSE(StartsWithNoCase("$GN", "$GNGGA"));
    EXPECT_TRUE(ContainsNoCase("file.CSV", ".csv"));
    EXPECT_FALSE(ContainsNoCase("file.txt", ".csv"));
    EXPECT_TRUE(ContainsNoCase("abc", ""));
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

// strtod in the C locale reads the same longest leading decimal number; on random number-like
// texts (no hexadecimal, infinity or NaN spellings, which strtod would also accept) the two
// must agree bit for bit, including overflow, underflow and subnormal values.
TEST(TextTest, ToDoubleAgreesWithStrtodOnRandomNumberLikeText) {
    // Texts mix digits, signs, points, exponent letters, blanks and stray characters; every fourth
    // one gets an exponent from -330 to 330 to reach overflow, underflow and subnormals. ASSERT
    // stops at the first mismatch so one bad text does not flood the output.
    std::mt19937 rng(4242);
    const std::string alphabet = "0123456789012345678901234567890123456789+-..eE \ta,";
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1), length(0, 14);
    std::uniform_int_distribution<int> exponent(-330, 330);
    for (int i = 0; i < 200000; ++i) {
        std::string text;
        const std::size_t n = length(rng);
        for (std::size_t k = 0; k < n; ++k) text.push_back(alphabet[pick(rng)]);
        if (i % 4 == 0) text.append("e").append(std::to_string(exponent(rng)));  // range limits
        const double expected = std::strtod(text.c_str(), nullptr);
        const double got = ToDouble(text);
        ASSERT_TRUE(got == expected && std::signbit(got) == std::signbit(expected))
            << '"' << text << "\" gives " << got << ", strtod " << expected;
    }
}

}  // namespace
}  // namespace kv
