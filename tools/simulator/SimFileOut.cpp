#include "simulator/SimFileOut.h"

#include <streambuf>

#include "common/SafeFile.h"

namespace kv {

namespace {

// A stream buffer that hands every character to the safe writer (which buffers itself).
class SafeOutputBuffer : public std::streambuf {
public:
    explicit SafeOutputBuffer(AtomicFileOutput& out) : out_(out) {}

protected:
    int_type overflow(int_type ch) override {
        if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
        const char c = traits_type::to_char_type(ch);
        return out_.Write(&c, 1) ? ch : traits_type::eof();
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        return out_.Write(s, static_cast<std::size_t>(n)) ? n : 0;
    }

private:
    AtomicFileOutput& out_;
};

}  // namespace

std::string WriteSimulatedFile(const std::string& path,
                               const std::function<void(std::ostream&)>& fill) {
    return WriteFileAtomically(path, [&](AtomicFileOutput& out) {
        SafeOutputBuffer buffer(out);
        std::ostream stream(&buffer);
        fill(stream);
        // A failed write is told by the safe writer itself, with its reason.
        return std::string();
    });
}

}  // namespace kv
