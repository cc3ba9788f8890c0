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
constexpr int kFieldDecimals = 3;
constexpr int kTickLabelRoomPx = 70;  // left of the compact panels, for signed field ticks  // nT;
                                      // the residual of a good fit is hundredths of a nT

void FillPanel(ChartPanel& panel, const CompensationTrace& trace, const std::vector<double>& values,
               const char* label) {
    panel.Series.assign(1, {});
    panel.Series.front().reserve(values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        panel.Series.front().push_back({trace.TimeS[i], values[i], true});
    panel.XMin = trace.TimeS.front();
    panel.XMax = trace.TimeS.back();
    panel.XDivisions = TimeDivisions(panel.XMax - panel.XMin);
    panel.ClockLabels = true;
    panel.XLabel = "Time (UTC)";
    panel.YLabel = label;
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
    FillPanel(before, trace, trace.BeforeNt, "Before (nT)");
    FillPanel(after, trace, trace.AfterNt, "After (nT)");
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
    const int left = client.left() + kTickLabelRoomPx;
    const int width = client.width() - kTickLabelRoomPx;
    before.Layout(QRect(left, top, width, h));
    after.Layout(QRect(left, top + h, width, h));
    before.Draw(painter, false, false);
    after.Draw(painter, false, true);
}

}  // namespace kv
