// A small streaming JSON writer (objects, arrays, strings, numbers, booleans) with two-space
// indentation; numbers are written locale-independently.
#pragma once

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class JsonWriter {
public:
    JsonWriter& BeginObject() { return Open('{'); }
    JsonWriter& EndObject() { return Close('}'); }
    JsonWriter& BeginArray() { return Open('['); }
    JsonWriter& EndArray() { return Close(']'); }

    JsonWriter& Key(std::string_view key) {
        Separate();
        Quote(key);
        text_ += ": ";
        afterKey_ = true;
        return *this;
    }
    JsonWriter& Value(std::string_view s) {
        Separate();
        Quote(s);
        return *this;
    }
    JsonWriter& Value(const char* s) { return Value(std::string_view(s)); }
    JsonWriter& Value(const std::string& s) { return Value(std::string_view(s)); }
    JsonWriter& Value(bool b) {
        Separate();
        text_ += b ? "true" : "false";
        return *this;
    }
    JsonWriter& Value(int v) { return Value(static_cast<long long>(v)); }
    JsonWriter& Value(long long v) {
        Separate();
        text_ += std::to_string(v);
        return *this;
    }
    // The shortest text that reads back as exactly v; NaN and infinities become null.
    JsonWriter& Value(double v) {
        Separate();
        if (!std::isfinite(v)) {
            text_ += "null";
            return *this;
        }
        char buf[32];  // the shortest form of a double takes at most 24 characters
        const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
        text_.append(buf, ec == std::errc() ? end : buf);
        return *this;
    }
    // Fixed notation with `decimals` decimals (0 to 17); NaN and infinities become null.
    JsonWriter& Value(double v, int decimals) {
        Separate();
        if (!std::isfinite(v)) {
            text_ += "null";
            return *this;
        }
        char buf[352];  // 309 integer digits, a sign, a point and 17 decimals fit
        const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed,
                                             std::clamp(decimals, 0, 17));
        text_.append(buf, ec == std::errc() ? end : buf);
        return *this;
    }

    const std::string& Text() const { return text_; }

private:
    JsonWriter& Open(char c) {
        Separate();
        text_ += c;
        counts_.push_back(0);
        return *this;
    }
    JsonWriter& Close(char c) {
        const bool empty = counts_.empty() || counts_.back() == 0;
        if (!counts_.empty()) counts_.pop_back();
        if (!empty) NewLine();
        text_ += c;
        return *this;
    }
    // Comma and line break before a member, unless it follows its key.
    void Separate() {
        if (afterKey_) {
            afterKey_ = false;
            return;
        }
        if (counts_.empty()) return;
        if (counts_.back()++ > 0) text_ += ',';
        NewLine();
    }
    void NewLine() {
        text_ += '\n';
        text_.append(2 * counts_.size(), ' ');
    }
    void Quote(std::string_view s) {
        text_ += '"';
        for (unsigned char c : s) {
            switch (c) {
                case '"':
                    text_ += "\\\"";
                    break;
                case '\\':
                    text_ += "\\\\";
                    break;
                case '\n':
                    text_ += "\\n";
                    break;
                case '\r':
                    text_ += "\\r";
                    break;
                case '\t':
                    text_ += "\\t";
                    break;
                default:
                    if (c < 0x20) {
                        static const char kHex[] = "0123456789abcdef";
                        text_ += "\\u00";
                        text_ += kHex[c >> 4];
                        text_ += kHex[c & 15];
                    } else {
                        text_ += static_cast<char>(c);
                    }
            }
        }
        text_ += '"';
    }

    std::string text_;
    std::vector<int> counts_;  // members written so far in each open container
    bool afterKey_ = false;
};

}  // namespace kv
