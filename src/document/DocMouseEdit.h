// Mouse editing on the document side: what a drag on the current-acquisition map or on the time
// series does to the readings, the lines and the advanced-edit band, and the model behind the
// "Line Edit Sellection" dialog. Positions arrive in map metres (east, north) or chart data
// coordinates; turning pixels into them is the view's business.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace kv {

class CKelvorateDoc;
class CMagAcq;

// ---- band geometry ----

// The band around the segment from (east1, north1) to (east2, north2), metres: corners 0 and 1
// offset a quarter turn clockwise from the segment's azimuth (to its right), 2 and 3 to its
// left, corner 4 closing on corner 0.
struct SelectionBand {
    std::vector<double> North;  // m, 5 values
    std::vector<double> East;   // m, 5 values
};
SelectionBand BuildSelectionBand(double east1, double north1, double east2, double north2,
                                 double widthM);

// Even-odd (crossing number) test of a point against a closed polygon.
bool InsidePolygon(const std::vector<double>& east, const std::vector<double>& north,
                   double pointEast, double pointNorth);

// Indices (ascending) of the acquisition's readings inside the band, by LocalX and LocalY.
std::vector<int> ReadingsInBand(const CMagAcq& acq, const std::vector<double>& east,
                                const std::vector<double>& north);
inline std::vector<int> ReadingsInBand(const CMagAcq& acq, const SelectionBand& band) {
    return ReadingsInBand(acq, band.East, band.North);
}

// ---- the current-acquisition map ----

// State a rectangle edit gives its readings: disabled in edit mode 1, or 2 with Advanced Edit on;
// enabled otherwise. True means enabled.
bool RectangleEditEnables(const CKelvorateDoc& doc);

enum class MapDrag { None, Rectangle, Band };
// A button went down on the map: sets EditMode from the button and the editing mode and says
// which drag starts (nothing without acquisitions or outside plot type 0).
MapDrag BeginMapDrag(CKelvorateDoc& doc, bool rightButton);

// Finishing a rectangle: `selected` are the current acquisition's readings inside the rubber
// band (ascending). Starts a new undo batch and gives them the target state; returns the indices
// whose state changed, so that only their squares need repainting. Nothing selected changes
// nothing (the undo list stays).
std::vector<int> MapRectangleEdit(CKelvorateDoc& doc, const std::vector<int>& selected);

// First point of the advanced-edit segment (m).
void StartBand(CKelvorateDoc& doc, double east, double north);
// The band around (ClickEast, ClickNorth)-(ClickEast2, ClickNorth2) with SelectionWidth.
void BuildSelection(CKelvorateDoc& doc);

struct BandEditResult {
    bool Changed = false;     // readings or lines changed
    bool Highlights = false;  // the band's readings are drawn highlighted over the map
    int NewLine = -1;         // index of the line added or replaced, -1 for none
};
// Second point of the segment (m): builds the band and acts by EditMode (1 disable all inside,
// 2 enable the longest segment and disable the rest, 3 add a line over the far pair).
BandEditResult FinishBand(CKelvorateDoc& doc, double east2, double north2);

// 32863 (expand, x 1.1) and 4 (shrink, / 1.1): rebuilds the band. False when there is none.
bool ScaleSelectionWidth(CKelvorateDoc& doc, bool expand);

// ---- the time series ----

enum class SeriesPanel { Mag, FltMag, Base, Altitude, Track, Level, FourthDifference };

// Rectangle edit on one panel. `collected` are the indices of the panel's points inside the
// rectangle (record indices, or positions in the levelled series for the level panel); enable is
// the target state. True when anything changed (the view then repaints).
bool TimeSeriesRectangleEdit(CKelvorateDoc& doc, SeriesPanel panel,
                             const std::vector<int>& collected, bool enable);

// Manual leveling click in the level panel at time t (s) and value v (nT): shifts the level
// correction of the line under t so that its levelled curve passes through v there.
bool ManualLevelingClick(CKelvorateDoc& doc, double timeS, double valueNt);

// ---- the "Line Edit Sellection" dialog (CLineEditSelDlg) ----

constexpr int kSegmentTableColumns = 8;
constexpr int kSegmentTableSpareRows = 8;  // empty rows below the segments

struct LineEditSelectionModel {
    bool Valid = false;  // false: the dialog must not open (no band, not advanced editing, ...)
    int EditMode = 0;    // 1 disable, 2 enable, 3 add to a line
    std::string WindowTitle;        // "Disable Data Selection", ...
    std::string DefaultButtonText;  // "Disable Sel. Data", ...
    std::string AllButtonText;      // button 1032: "Disable All Data", ...
    int GapFactor = 10;             // editable, 1..1000
    double MedianSpacingM = 0, MedianIntervalS = 0, MedianAzimuthDeg = 0;
    double LengthM = 0;      // total line length
    double TotalTimeS = 0;   // time of the last selected reading minus the first
    double LineWidthM = 10;  // the band width
    // Segment table rows below the header: column texts "No. Seg" .. "Med Interval(sec)".
    std::vector<std::array<std::string, kSegmentTableColumns>> Rows;
    int LongestRow = -1;  // table row of the longest segment (header is row 0), or -1
};

// Opening from the view (commands 32860, 32861, 2, keys Delete and Insert): sets EditMode,
// selects the readings inside the band and splits them at pauses.
LineEditSelectionModel OpenLineEditSelection(CKelvorateDoc& doc, int editMode);

// "Recalculate": stores the gap factor and the line width (m), selects and splits again.
void RecalculateLineEditSelection(CKelvorateDoc& doc, LineEditSelectionModel& model, int gapFactor,
                                  double lineWidthM);

// Default button or button 1032 confirmed, with model.GapFactor holding the gap factor field
// as it stands then: `chosenSegments` are sub-segment indices (0-based,
// see ChosenSegments for turning table rows into them); empty means all. Disables or enables
// with one undo batch, or (mode 3) undoes the last batch and adds a line. Returns the index of
// the line added in mode 3 (-1 otherwise); the document is marked modified and redrawn.
int ConfirmLineEditSelection(CKelvorateDoc& doc, const LineEditSelectionModel& model,
                             const std::vector<int>& chosenSegments);

}  // namespace kv
