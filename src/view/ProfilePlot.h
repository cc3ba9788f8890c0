// Profiles of the survey lines: value against distance along each line, a fixed number of lines
// per page. Types 5, 6 and 7 run the along-line gradient and continuation filters first.
#pragma once

#include <QPainter>
#include <QRect>
#include <string>
#include <vector>

#include "document/DocState.h"
#include "view/ChartPanel.h"

namespace kv {

class CMagSurvey;

struct ProfileLine {
    std::vector<float> Values;
    std::vector<float> Distances;  // m from the line start
    std::string Name;
    double Direction = 0;  // azimuth of travel, degrees [0, 360)
};

class ProfilePlot {
public:
    std::string Title;
    std::vector<ProfileLine> Lines;
    double XMin = 0, XMax = 0, YMin = 0, YMax = 0;  // common ranges of all lines
    std::vector<ChartPanel> Panels;                 // filled panels of the current page
    QRect TitleStrip;

    // Resamples and filters every line for the plot type (3, 5, 6, 7) with the state's
    // resampling distance; heights in m. A page index beyond the last page is brought back to
    // the last page. False (nothing to draw) without lines, without any point, or for another type.
    bool Build(CMagSurvey& survey, int plotType, ProfileState& state, double upwardHeightM,
               double downwardHeightM);

    // Panels of the state's page, laid out in the client rectangle.
    void BuildPage(const ProfileState& state, const QRect& client);

    void Draw(QPainter& painter, bool hide) const;

    void Clear();
};

// Pages needed for lineCount lines (at least 1 line per page).
int ProfilePageCount(int lineCount, int linesPerPage);

}  // namespace kv
