#include "view/CompensationPlot.h"

#include <algorithm>
#include <cmath>

#include "view/ChartPanel.h"
#include "view/PlotText.h"
#include "view/TimeSeriesPlot.h"

namespace kv {

namespace {

constexpr double kTitleStrip = 0.08;  // fraction of the client height for the title
constexpr int kFieldDivisions = 4;
constexpr int kFieldDecimals = 3;     // nT; the residual of a good fit is hundredths of a nT
constexpr int kTickLabelRoomPx = 70;  // left of the compact panels, for signed field ticks
constexpr double kAxisTitleBand = 0.12 * 0.9;  // of a panel's height, as the panels' own titles

void FillPanel(ChartPanel& panel, const CompensationTrace& trace,
               const std::vector<double>& values) {
    panel.Series.assign(1, {});
    panel.Series.front().reserve(values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        panel.Series.front().push_back({trace.TimeS[i], values[i], true});
    panel.XMin = trace.TimeS.front();
    panel.XMax = trace.TimeS.back();
    panel.XDivisions = TimeDivisions(panel.XMax - panel.XMin);
    panel.ClockLabels = true;
    panel.XLabel = "Time (UTC)";
    panel.YDivisions = kFieldDivisions;
    panel.IntegerLabels = false;
    panel.Decimals = kFieldDecimals;
}

}  // namespace

void DrawCompensationPlot(QPainter& painter, const QRect& client, const CompensationTrace& trace,
                          const std::string& title) {
    painter.save();
    painter.fillRect(client, Qt::white);
    const int strip = static_cast<int>(kTitleStrip * client.height());
    painter.setPen(Qt::black);
    painter.setFont(CellFont("Arial", strip * 0.6, true));
    DrawCenteredText(painter, QRect(client.left(), client.top(), client.width(), strip), title);
    painter.restore();
    if (trace.TimeS.size() < 2 || trace.BeforeNt.size() != trace.TimeS.size() ||
        trace.AfterNt.size() != trace.TimeS.size())
        return;

    ChartPanel before, after;
    FillPanel(before, trace, trace.BeforeNt);
    FillPanel(after, trace, trace.AfterNt);
    // One field range for both, symmetric about zero: the band-passed field has no level.
    double reach = 0.0;
    for (const auto* v : {&trace.BeforeNt, &trace.AfterNt})
        for (double x : *v) reach = std::max(reach, std::abs(x));
    if (reach == 0.0) reach = 1.0;
    for (ChartPanel* p : {&before, &after}) {
        p->YMin = -reach;
        p->YMax = reach;
    }
    const int top = client.top() + strip;
    const int h = (client.height() - strip) / 2;
    // The field titles get a column of their own at the left edge: signed ticks with three
    // decimals fill the panels' own label room, and a title drawn there would cross them.
    const QFont titleFont = CellFont("Courier New", kAxisTitleBand * h, true);
    const int titleColumn = static_cast<int>(QFontMetricsF(titleFont).height()) + 4;
    const int left = client.left() + titleColumn + kTickLabelRoomPx;
    const int width = client.width() - titleColumn - kTickLabelRoomPx;
    before.Layout(QRect(left, top, width, h));
    after.Layout(QRect(left, top + h, width, h));
    before.Draw(painter, false, false);
    after.Draw(painter, false, true);
    painter.save();
    painter.setPen(Qt::black);
    painter.setFont(titleFont);
    const QFontMetricsF tm(titleFont);
    for (const auto& [panel, label] : {std::pair{&before, "Before (nT)"}, {&after, "After (nT)"}}) {
        const QRect& area = panel->PlotArea;
        const double length = tm.horizontalAdvance(DisplayText(label));
        DrawUpwardText(
            painter, QPointF(client.left() + 2, area.top() + (area.height() + length) / 2), label);
    }
    painter.restore();
}

}  // namespace kv
