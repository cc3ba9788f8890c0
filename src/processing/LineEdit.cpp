// Line table editing: deleting lines, typed names and corrections, batch leveling.
#include "processing/LineEdit.h"

#include <algorithm>

#include "common/Text.h"

namespace kv {
namespace {

// Trims only spaces and tabs, so " \tA1 " becomes "A1", and all-blank text becomes empty.
std::string TrimBlanksAndTabs(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// The line shown in table row `row`, or nullptr for the header and the empty rows.
SurveyLine* LineAtRow(CMagSurvey& survey, const std::vector<int>& displayed, int row) {
    // Row 0 is the header; rows past the displayed list and entries outside Lines give nullptr.
    if (row < 1 || row > static_cast<int>(displayed.size())) return nullptr;
    const int index = displayed[static_cast<size_t>(row - 1)];
    if (index < 0 || index >= static_cast<int>(survey.Lines.size())) return nullptr;
    return &survey.Lines[static_cast<size_t>(index)];
}

// Removes the lines whose flag is set, keeping the order of the others.
void RemoveFlagged(CMagSurvey& survey, const std::vector<bool>& remove) {
    // Compacts in place; `remove` needs one flag per line. Since out never exceeds i, lines only
    // move forward, and a self-move is skipped.
    size_t out = 0;
    for (size_t i = 0; i < survey.Lines.size(); ++i)
        if (!remove[i]) {
            if (out != i) survey.Lines[out] = std::move(survey.Lines[i]);
            ++out;
        }
    survey.Lines.resize(out);
}

}  // namespace

bool DeleteLinesOfAcquisition(CMagSurvey& survey, int acqIndex) {
    // False only when there are no lines; true even when no line belongs to acqIndex.
    if (survey.Lines.empty()) return false;
    std::vector<bool> remove(survey.Lines.size());
    for (size_t i = 0; i < survey.Lines.size(); ++i)
        remove[i] = survey.Lines[i].AcqIndex == acqIndex;
    RemoveFlagged(survey, remove);
    return true;
}

bool DeleteAllLines(CMagSurvey& survey) {
    if (survey.Lines.empty()) return false;
    survey.Lines.clear();
    return true;
}

bool DeleteDisplayedRows(CMagSurvey& survey, const std::vector<int>& displayed, int firstRow,
                         int lastRow) {
    // Rows may come in either order: 5..2 becomes 2..5.
    if (firstRow > lastRow) std::swap(firstRow, lastRow);
    // The whole range is rejected if any row falls outside, so nothing is deleted partially.
    if (firstRow < 1 || lastRow > static_cast<int>(displayed.size())) return false;
    std::vector<bool> remove(survey.Lines.size(), false);
    for (int row = firstRow; row <= lastRow; ++row) {
        const int index = displayed[static_cast<size_t>(row - 1)];
        // Repeated indices just set the same flag again; indices outside Lines are ignored.
        if (index >= 0 && index < static_cast<int>(remove.size()))
            remove[static_cast<size_t>(index)] = true;
    }
    RemoveFlagged(survey, remove);
    return true;
}

bool SetDisplayedLineName(CMagSurvey& survey, const std::vector<int>& displayed, int row,
                          const std::string& text) {
    SurveyLine* line = LineAtRow(survey, displayed, row);
    if (!line) return false;
    line->Name = TrimBlanksAndTabs(text);
    return true;
}

bool SetDisplayedLineCorrection(CMagSurvey& survey, const std::vector<int>& displayed, int row,
                                const std::string& text) {
    SurveyLine* line = LineAtRow(survey, displayed, row);
    if (!line) return false;
    line->LevelCorrection = ToDouble(TrimBlanksAndTabs(text));
    return true;
}

std::vector<LineTableRow> LineTableRows(const CMagSurvey& survey,
                                        const std::vector<int>& displayed) {
    std::vector<LineTableRow> rows;
    for (int index : displayed) {
        // Skipped indices make the result shorter than displayed.
        if (index < 0 || index >= static_cast<int>(survey.Lines.size())) continue;
        const SurveyLine& l = survey.Lines[static_cast<size_t>(index)];
        const CMagAcq* acq = LineAcquisition(survey, l);
        // The acquisition column is empty when the line has no acquisition; decimal values have
        // one digit.
        rows.push_back({acq ? acq->Name : std::string(), l.Name, FormatInt(l.StartIndex),
                        FormatInt(l.EndIndex), FormatFixed(l.LevelCorrection, 1),
                        FormatFixed(l.Azimuth, 1), FormatFixed(l.Length, 1),
                        FormatFixed(l.MedianMag, 1)});
    }
    return rows;
}

BatchLevelingValues BatchLevelingProposal(const CMagSurvey& survey,
                                          const std::vector<int>& displayed) {
    BatchLevelingValues v;
    // These flags let the first value of each sign seed its extreme. Zero counts as positive:
    // corrections −3, 2, −5 and 0 give Positive 2 and Negative −5.
    bool anyPositive = false, anyNegative = false;
    for (int index : displayed) {
        if (index < 0 || index >= static_cast<int>(survey.Lines.size())) continue;
        const double c = survey.Lines[static_cast<size_t>(index)].LevelCorrection;
        if (c < 0.0) {
            v.Negative = anyNegative ? std::min(v.Negative, c) : c;
            anyNegative = true;
        } else {
            v.Positive = anyPositive ? std::max(v.Positive, c) : c;
            anyPositive = true;
        }
    }
    return v;
}

bool ApplyBatchLeveling(CMagSurvey& survey, const std::vector<int>& displayed, double positive,
                        double negative) {
    // Written as a negation so equal values and NaN both refuse the change.
    if (!(positive > negative)) return false;
    for (int index : displayed) {
        if (index < 0 || index >= static_cast<int>(survey.Lines.size())) continue;
        SurveyLine& l = survey.Lines[static_cast<size_t>(index)];
        // The current sign decides the new value, so a correction of 0 becomes `positive`.
        l.LevelCorrection = l.LevelCorrection < 0.0 ? negative : positive;
    }
    return true;
}

}  // namespace kv
