/*
 * Changes records' MagValid flags in batches, writing one entry to the acquisition's UndoList for
 * each real change. UndoBatch and RedoBatch replay that list in either direction, and
 * BeginUndoBatch must empty it before a new batch. Deleting disabled records also empties it,
 * ending undo for that acquisition.
 */
#include "model/RecordEdit.h"

#include <algorithm>

namespace kv {

int EncodeUndoEntry(int recordIndex, bool batchEnabled) {
    if (!batchEnabled) return recordIndex;
    // Example: enabling record 5 stores -5, disabling it stores 5, and enabling record 0 stores
    // INT_MIN.
    return recordIndex == 0 ? kUndoEnabledRecordZero : -recordIndex;
}

UndoEntry DecodeUndoEntry(int entry) {
    // INT_MIN is tested before the negative case because negating it would overflow.
    if (entry == kUndoEnabledRecordZero) return {0, true};
    if (entry < 0) return {-entry, true};
    return {entry, false};
}

void BeginUndoBatch(CMagAcq& acq) {
    acq.UndoList.clear();
}

namespace {

bool SetOne(CMagAcq& acq, std::size_t index, bool enabled) {
    CMagRecord& r = acq.Records[index];
    // A record already in the wanted state adds no entry, so the returned count and the list cover
    // only real changes.
    if (r.MagValid == enabled) return false;
    acq.UndoList.push_back(EncodeUndoEntry(static_cast<int>(index), enabled));
    r.MagValid = enabled;
    return true;
}

// Sets every listed record to the state before (undo) or after (redo) the batch. Entries that
// no longer name a record are skipped.
void ApplyBatch(CMagAcq& acq, bool afterBatch) {
    const std::size_t count = acq.Records.size();
    for (int e : acq.UndoList) {
        const UndoEntry entry = DecodeUndoEntry(e);
        if (static_cast<std::size_t>(entry.Index) >= count) continue;
        acq.Records[static_cast<std::size_t>(entry.Index)].MagValid =
            afterBatch ? entry.BatchEnabled : !entry.BatchEnabled;
    }
}

}  // namespace

int SetRangeEnabled(CMagAcq& acq, int first, int last, bool enabled) {
    const int count = static_cast<int>(acq.Records.size());
    first = std::max(first, 0);
    // With no records last becomes -1, so the loop does not run; first greater than last likewise
    // changes nothing.
    last = std::min(last, count - 1);
    int changed = 0;
    for (int i = first; i <= last; ++i)
        changed += SetOne(acq, static_cast<std::size_t>(i), enabled);
    return changed;
}

int SetRecordsEnabled(CMagAcq& acq, const std::vector<int>& indices, bool enabled) {
    int changed = 0;
    for (int i : indices)
        if (i >= 0 && static_cast<std::size_t>(i) < acq.Records.size())
            changed += SetOne(acq, static_cast<std::size_t>(i), enabled);
    return changed;
}

void UndoBatch(CMagAcq& acq) {
    ApplyBatch(acq, false);
}
void RedoBatch(CMagAcq& acq) {
    ApplyBatch(acq, true);
}

bool DeleteDisabledRecords(CMagAcq& acq, std::vector<SurveyLine>& lines) {
    const auto disabled = [](const CMagRecord& r) { return !r.MagValid; };
    if (std::none_of(acq.Records.begin(), acq.Records.end(), disabled)) return false;
    acq.Records.erase(std::remove_if(acq.Records.begin(), acq.Records.end(), disabled),
                      acq.Records.end());
    // Erasing leaves the removed records' text in the store; compacting drops it and puts the rest
    // in record order.
    acq.Records.CompactSentences();
    acq.RecordsDeleted = true;
    acq.UndoList.clear();
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [&acq](const SurveyLine& l) { return l.Acquisition == &acq; }),
                lines.end());
    return true;
}

}  // namespace kv
