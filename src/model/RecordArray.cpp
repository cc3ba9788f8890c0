/*
 * Keeps each record's SentencesAt place pointing into its own array's store. Pushes are checked
 * against that rule, copies from another array re-add the encoded pair text, and compaction
 * rebuilds the store holding only the held records' text, in record order.
 */
#include "model/RecordArray.h"

#include <functional>
#include <stdexcept>

namespace kv {

void RecordArray::CheckOwnOrBare(const CMagRecord& r) const {
    const std::less<const CMagRecord*> before;
    // std::less gives a total order even for pointers into unrelated objects, so testing whether r
    // lies inside this array's storage is well defined.
    const bool own = !empty() && !before(&r, data()) && before(&r, data() + size());
    if (r.SentencesAt != 0 && !own)
        throw std::logic_error("a reading with sentences of another array was copied in");
}

void RecordArray::AppendFrom(const RecordArray& from, std::size_t first, std::size_t end) {
    if (end <= first) return;
    if (&from == this) {
        // Growing the records and the text would move what is being copied.
        RecordArray part;
        part.AppendFrom(from, first, end);
        AppendFrom(part, 0, part.size());
        return;
    }
    reserve(size() + (end - first));
    for (std::size_t i = first; i < end; ++i) {
        CMagRecord r = from[i];
        // A bare record (place 0) yields an empty view, and AddEncoded returns 0 for it, so it
        // stays bare.
        const std::string_view encoded = from.Sentences.Encoded(r.SentencesAt);
        r.SentencesAt = Sentences.AddEncoded(encoded.data(), encoded.size());
        std::vector<CMagRecord>::push_back(r);
    }
}

void RecordArray::CompactSentences() {
    SentenceStore packed;
    for (CMagRecord& r : *this) {
        const std::string_view encoded = Sentences.Encoded(r.SentencesAt);
        r.SentencesAt = packed.AddEncoded(encoded.data(), encoded.size());
    }
    packed.ShrinkToFit();
    Sentences = std::move(packed);
}

}  // namespace kv
