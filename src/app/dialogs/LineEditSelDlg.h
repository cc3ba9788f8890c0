// "Line Edit Sellection": the readings selected in the map's advanced-edit band, cut into
// segments at recording pauses, with statistics per segment; the user applies the disable,
// enable or add-to-line action to chosen segments or to all of them.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "app/dialogs/DialogParts.h"

namespace kv {

class CVexGrid;

// What the dialog shows; filled from the document's line edit selection model.
struct LineEditSelView {
    std::string WindowTitle;        // "Disable Data Selection", ...
    std::string DefaultButtonText;  // "Disable Sel. Data", ...
    std::string AllButtonText;      // "Disable All Data", ...
    int GapFactor = 10;
    double MedianSpacingM = 0, MedianIntervalS = 0, MedianAzimuthDeg = 0;
    double LengthM = 0;
    double TotalTimeS = 0;
    double LineWidthM = 10;
    std::vector<std::array<std::string, 8>> Rows;  // "No. Seg" .. "Med Interval(sec)" texts
    int LongestRow = -1;                           // table row (header is row 0), -1 for none
};

inline constexpr IntRange kGapFactorRange{1, 1000};
inline constexpr RealRange kSelectionWidthRange{0.1, 10000.0};  // m

class CLineEditSelDlg : public CFieldDialog {
    Q_OBJECT

public:
    // "Recalculate" hands over the gap factor and line width and gets the view refilled.
    using Recalculate = std::function<void(int gapFactor, double lineWidthM, LineEditSelView&)>;
    CLineEditSelDlg(const LineEditSelView& view, Recalculate recalculate, QWidget* parent);

    int GapFactor() const { return gapFactor_; }
    double LineWidth() const { return lineWidth_; }
    // Chosen sub-segments (0-based); empty for all.
    const std::vector<int>& ChosenSegments() const { return chosen_; }
    CVexGrid* SegmentTable() const { return table_; }

    void RecalculateSegments();
    void ApplyToAll();

protected:
    bool OnOk() override;

private:
    void FillTable();
    void FillStatistics();
    std::vector<int> ChosenFromTable() const;

    LineEditSelView view_;
    Recalculate recalculate_;
    int gapFactor_ = 10;
    double lineWidth_ = 10;
    std::vector<int> chosen_;
    CVexGrid* table_ = nullptr;
    std::array<QLineEdit*, 5> statistics_{};
};

}  // namespace kv
