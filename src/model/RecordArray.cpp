#include "model/RecordArray.h"

namespace kv {

void RecordArray::AppendFrom(const RecordArray& from, std::size_t first, std::size_t end) {
    if (end <= first) return;
    reserve(size() + (end - first));
    for (std::size_t i = first; i < end; ++i) {
        push_back(from[i]);
        const std::string_view encoded = from.Sentences.Encoded(from[i].SentencesAt);
        back().SentencesAt = Sentences.AddEncoded(encoded.data(), encoded.size());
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
