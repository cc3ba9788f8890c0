// The readings of an acquisition (or of the heading calibration) with their sentence store.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "model/MagRecord.h"
#include "model/SentenceStore.h"

namespace kv {

// A growable array of records, used like std::vector, whose records find their GGA and RMC
// sentences in `Sentences`. Records moved, sorted or erased within the array keep their
// sentences; records taken from another array come through AppendFrom, which copies the text.
class RecordArray : public std::vector<CMagRecord> {
public:
    using std::vector<CMagRecord>::vector;

    SentenceStore Sentences;

    std::string_view GgaSentence(std::size_t i) const { return Pair(i).Gga; }
    std::string_view RmcSentence(std::size_t i) const { return Pair(i).Rmc; }
    SentencePair Pair(std::size_t i) const { return Sentences.Get((*this)[i].SentencesAt); }
    void SetSentences(std::size_t i, std::string_view gga, std::string_view rmc) {
        (*this)[i].SentencesAt = Sentences.Add(gga, rmc);
    }

    // Records copied in from elsewhere would keep places in another store: only records without
    // sentences (a reader's new records) or records of this very array may be pushed; other
    // arrays' records come through AppendFrom. Ranges cannot be told apart, so they are refused.
    void push_back(const CMagRecord& r) {
        CheckOwnOrBare(r);
        std::vector<CMagRecord>::push_back(r);
    }
    void push_back(CMagRecord&& r) {
        CheckOwnOrBare(r);
        std::vector<CMagRecord>::push_back(std::move(r));
    }
    // A new, bare record at the end.
    CMagRecord& emplace_back() { return std::vector<CMagRecord>::emplace_back(); }
    template <class A, class... More>
    void emplace_back(A&&, More&&...) = delete;
    template <class... A>
    void assign(A&&...) = delete;
    template <class... A>
    void insert(A&&...) = delete;

    // Records and their text both go.
    void clear() noexcept {
        std::vector<CMagRecord>::clear();
        Sentences.Clear();
    }
    // Appends records [first, end) of another array with their sentences.
    void AppendFrom(const RecordArray& from, std::size_t first, std::size_t end);
    // Rewrites the store with only the sentences of the records held, in record order (after
    // records were erased, or to put the text in the order a save reads it).
    void CompactSentences();

private:
    void CheckOwnOrBare(const CMagRecord& r) const;
};

}  // namespace kv
