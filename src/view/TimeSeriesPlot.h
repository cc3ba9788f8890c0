// The time series of the current acquisition: one panel per channel stacked from the top, time
// on the horizontal axis. The panels keep their ranges between drawings: a channel without a
// time span or without values keeps the ranges it had.
#pragma once

#include <QPainter>
#include <QRect>
#include <string>
#include <vector>

#include "view/ChartPanel.h"

namespace kv {

class CMagSurvey;

class TimeSeriesPlot {
public:
    int AcqIndex = -1;  // list position of the acquisition last built
    std::string Title;
    ChartPanel MagPanel, FltMagPanel, TrackPanel, AltitudePanel, LevelPanel, BasePanel;
    // The fourth difference of Mag, one point per record (0 where it has none).
    ChartPanel FourthDiffPanel;
    bool LevelShown = false;       // the current acquisition has lines
    bool BaseShown = false;        // the current acquisition has base data
    bool FourthDiffShown = false;  // asked for

    TimeSeriesPlot();

    // Fills every panel from the current acquisition; with hide, the ranges of the field and
    // altitude channels ignore disabled readings. False (nothing changed) without one.
    // fourthDifference adds its channel under the field channels.
    bool Build(const CMagSurvey& survey, bool hide, bool fourthDifference = false);

    // Panels in their top-to-bottom order: the two field channels, the fourth difference when
    // shown, track and altitude, then the level and base panels when shown.
    std::vector<ChartPanel*> Shown();
    std::vector<const ChartPanel*> Shown() const;

    // Title strip and panel strips in the client rectangle.
    void Layout(const QRect& client);

    // Lays out and draws the title and panels.
    void Draw(QPainter& painter, const QRect& client, bool hide);
    // Draws the title and panels as laid out last.
    void Paint(QPainter& painter, bool hide) const;

    QRect TitleStrip;  // device pixels, set by Layout
};

// Number of time divisions: one per minute of the span (s), at least 2 and at most 40.
int TimeDivisions(double spanSeconds);

}  // namespace kv
