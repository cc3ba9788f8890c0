// Line edit selection: segmenting selected records at recording pauses, and the disable, enable
// and add-to-line actions on chosen segments.
#pragma once

#include <vector>

#include "model/MagSurvey.h"

namespace kv {

constexpr int kDefaultGapFactor = 10;

struct SelectionSegment {
    const CMagAcq* Acquisition = nullptr;  // the current acquisition; not owned
    std::vector<int> Records;              // selected record indices, ascending, no duplicates
    double MedianSpacing = 0.0;            // m
    double MedianInterval = 0.0;           // s
    double MedianAzimuth = 0.0;            // degrees
    double Length = 0.0;                   // m, largest distance between two selected records
    int FarFirst = -1;                     // record indices of the pair giving Length
    int FarSecond = -1;
    int GapFactor = kDefaultGapFactor;  // a pause >= GapFactor x MedianInterval splits
    std::vector<SelectionSegment> SubSegments;
    int Longest = -1;  // index of the longest sub-segment, -1 for none
};

// Statistics of one record list (length, far pair, median azimuth, interval and spacing).
void SegmentStats(SelectionSegment& segment);

// Statistics of the whole selection and, with split, the sub-segments cut at pauses; without
// split the only sub-segment is a copy of the whole. Fewer than two records: no sub-segment.
void SplitSelection(SelectionSegment& segment, bool split);

// Time of the last selected record minus the first, s (0 for fewer than two records).
double SelectionDuration(const SelectionSegment& segment);

// The sub-segments chosen by a table selection. rowsWithSelectedCell lists the table rows that
// have a selected cell in columns 1 to 7 (row r is sub-segment r - 1). Empty when nothing is
// selected or the selection touches the header row or the empty rows below the segments.
std::vector<int> ChosenSegments(std::vector<int> rowsWithSelectedCell, int segmentCount);

// Disable (enable = false) or enable the records of the chosen sub-segments and give the records
// of the other sub-segments the opposite state; every chosen when `chosen` is empty. Clears the
// acquisition's undo list first and records every change in it.
void ApplySelectionEnable(CMagAcq& acq, const SelectionSegment& segment,
                          const std::vector<int>& chosen, bool enable);

// Adds (or replaces an overlapping) line from the earliest far-pair record to the latest one of
// the chosen sub-segments; with none chosen, from the whole selection's far pair (split it with
// split = false first). Returns the line index or -1 when the selection gives no line. The
// caller undoes the acquisition's last enable/disable batch (UndoBatch) before adding.
int AddSelectionToLine(CMagSurvey& survey, CMagAcq& acq, int acqIndex,
                       const SelectionSegment& segment, const std::vector<int>& chosen);

}  // namespace kv
