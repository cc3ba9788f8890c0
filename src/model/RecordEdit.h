// Enabling, disabling and deleting readings, with a one-batch undo list per acquisition.
//
// UndoList entries: a non-negative entry i means the batch disabled record i (it was enabled);
// a negative entry -i means the batch enabled record i (it was disabled). Record 0 enabled by a
// batch cannot be written as -0, so it is written as kUndoEnabledRecordZero.
#pragma once

#include <climits>
#include <vector>

#include "model/MagSurvey.h"

namespace kv {

inline constexpr int kUndoEnabledRecordZero = INT_MIN;

struct UndoEntry {
    int Index = 0;              // record position
    bool BatchEnabled = false;  // the batch enabled the record (it was disabled before)
};

int EncodeUndoEntry(int recordIndex, bool batchEnabled);
UndoEntry DecodeUndoEntry(int entry);

// Empties the acquisition's UndoList for a new batch.
void BeginUndoBatch(CMagAcq& acq);

// Sets MagValid of records first..last (inclusive, clipped to the records) to `enabled`, appending
// an undo entry for every record that changes. Returns the number of records changed.
int SetRangeEnabled(CMagAcq& acq, int first, int last, bool enabled);

// The same for a list of record positions, in the given order (positions outside are skipped).
int SetRecordsEnabled(CMagAcq& acq, const std::vector<int>& indices, bool enabled);

// Gives every record of the last batch its state before the batch; the list stays.
void UndoBatch(CMagAcq& acq);
// Gives every record of the last batch the state the batch gave it; the list stays.
void RedoBatch(CMagAcq& acq);

// Removes the disabled records. When any was removed: RecordsDeleted is set, the UndoList is
// emptied (its positions would name other records) and every line of the acquisition is removed
// from `lines`, the others keeping their order. Returns true when records were removed.
bool DeleteDisabledRecords(CMagAcq& acq, std::vector<SurveyLine>& lines);

}  // namespace kv
