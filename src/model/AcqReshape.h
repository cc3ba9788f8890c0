// Reshaping the acquisition list: split the current acquisition into parts, combine all
// acquisitions into one, delete the current one, and the time-gap threshold setting.
#pragma once

#include <vector>

#include "model/MagSurvey.h"

namespace kv {

// Largest number of parts a split accepts; more would only build empty-handed copies.
inline constexpr int kMaxSplitParts = 100000;
// Accepted range of SplitGapMinutes, minutes.
inline constexpr int kMinSplitGapMinutes = 1;
inline constexpr int kMaxSplitGapMinutes = 43200;

// Split points of R records into N parts: 0, step, ..., (N-1)*step (step = R / N), then R-1
// when the last is not R-1; only points in 0..R-1, ascending, duplicates kept.
std::vector<int> SplitPoints(int recordCount, int parts);

// Splits the current acquisition into consecutive parts named Name_1, Name_2, ... inserted
// after it (split points belong to both neighbouring parts); the source stays current. With
// deleteOriginal the source is then deleted as by DeleteCurrentAcquisition. Lines behind the
// insertion point get their AcqIndex renumbered. Returns false (nothing changed) without a
// current acquisition or with parts <= 0 or > kMaxSplitParts.
bool SplitCurrentAcquisition(CMagSurvey& survey, int parts, bool deleteOriginal);

// Merges every acquisition into one carrying the first one's settings and name, HasBase false,
// records appended in list order; all lines are removed and it becomes current. Returns false
// (nothing changed) with fewer than two acquisitions.
bool CombineAcquisitions(CMagSurvey& survey);

// Removes every line, then the current acquisition if there is one; CurrentAcq becomes 0, or -1
// when none remains.
void DeleteCurrentAcquisition(CMagSurvey& survey);

// Cuts every acquisition (or only the current one) at each pause between consecutive readings
// longer than gapMinutes. An acquisition with such pauses is replaced in place by its parts,
// named Name_1, Name_2, ... with its settings and an empty UndoList; its lines go, since their
// record ranges no longer hold, and the other lines get their AcqIndex renumbered. The current
// acquisition, when cut, becomes its first part. Returns the number of acquisitions cut (0:
// nothing changed).
int SplitAcquisitionsAtTimeGaps(CMagSurvey& survey, int gapMinutes, bool currentOnly);

// Stores the time-gap threshold when it lies in 1..43200 minutes; returns false otherwise.
bool SetSplitGapMinutes(CMagSurvey& survey, int minutes);

// Sets every line's AcqIndex to the list position of its Acquisition (lines without one keep
// theirs).
void RenumberLineAcqIndex(CMagSurvey& survey);

}  // namespace kv
