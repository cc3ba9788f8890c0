// Line table editing: deleting lines, names and corrections typed in, batch leveling.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "model/MagSurvey.h"

namespace kv {

// Removes the lines whose AcqIndex is acqIndex, keeping the order of the others.
// Returns true when the survey held any line (the command then redraws).
bool DeleteLinesOfAcquisition(CMagSurvey& survey, int acqIndex);
// Removes every line; returns true when there was one.
bool DeleteAllLines(CMagSurvey& survey);

// The line table shows `displayed` (LinesOfAcquisition of the combo choice); table row r >= 1
// is displayed[r - 1]. Removes the lines shown in rows firstRow..lastRow; false (nothing
// removed) when the rows include the header row 0 or reach beyond the displayed lines.
bool DeleteDisplayedRows(CMagSurvey& survey, const std::vector<int>& displayed, int firstRow,
                         int lastRow);

// Cell edits of table row r (>= 1): false when the row shows no line. The name is stored with
// blanks and tabs trimmed at both ends; the correction text is read as a number (0 when empty or
// unreadable).
bool SetDisplayedLineName(CMagSurvey& survey, const std::vector<int>& displayed, int row,
                          const std::string& text);
bool SetDisplayedLineCorrection(CMagSurvey& survey, const std::vector<int>& displayed, int row,
                                const std::string& text);

// The eight data columns of one table row: "Acq. ID", "Line ID", "Start Rec.", "End Rec.",
// "Leveling Correct Mag(nT)", "Line Azimuth", "Length(m)", "Median Mag(nT)".
using LineTableRow = std::array<std::string, 8>;
std::vector<LineTableRow> LineTableRows(const CMagSurvey& survey,
                                        const std::vector<int>& displayed);

// Values the batch leveling dialog proposes: the largest non-negative correction and the
// smallest negative one of the displayed lines (0 when there is none).
struct BatchLevelingValues {
    double Positive = 0.0;  // "(+) Leveling:", nT
    double Negative = 0.0;  // "(-) Leveling:", nT
};
BatchLevelingValues BatchLevelingProposal(const CMagSurvey& survey,
                                          const std::vector<int>& displayed);
// Negative corrections become `negative`, the others `positive`; only when positive > negative.
bool ApplyBatchLeveling(CMagSurvey& survey, const std::vector<int>& displayed, double positive,
                        double negative);

}  // namespace kv
