/*
 * Draws the location map in two stages. LayoutLocationMap brings local coordinates up to date,
 * computes the widened extent and stores it with the client rectangle in MapViewState.
 * PaintLocationMap then reads only that stored state to draw the frame, grid, reading squares,
 * survey lines, labels, ticks and titles. PaintReadingSquares and DrawSelectionOutline use the
 * same stored layout, so any painting must follow a layout for the current client rectangle.
 * Drawing order matters: readings go under the line segments, disabled readings over them, and
 * ticks and titles are drawn after the frame clip is dropped.
 */
#include "view/LocationMap.h"

#include <QPen>
#include <cmath>
#include <vector>

#include "common/Text.h"
#include "model/LocalFrame.h"
#include "model/MagSurvey.h"
#include "view/LocalXYCache.h"
#include "view/MapGeometry.h"
#include "view/PlotText.h"
#include "view/ReadingSquares.h"

namespace kv {

namespace {

// Six divisions give five interior grid lines and seven tick labels per axis.
constexpr int kGridDivisions = 6;
constexpr int kTickDecimals = 6;
// Logical offsets of labels from their anchor, multiplied by PlotScale.
constexpr double kLatLabelX = -50, kLatLabelDy = 15, kLonLabelDx = 40, kLonLabelY = -30;
// Line names sit 50 logical units left of and 15 above the midpoint of their line, scaled by
// PlotScale.
constexpr double kLineLabelDx = -50, kLineLabelDy = 15;
// The title band lies between logical heights 1010 and 1160, just above the frame top at 1000.
constexpr double kTitleBottom = 1010, kTitleTop = 1160;
constexpr double kLonTitleX = 420, kLonTitleY = -80, kLatTitleX = -120, kLatTitleY = 380;
// Font heights in font-base units.
constexpr double kTickFont = 2.7, kLonTitleFont = 3.5, kLatTitleFont = 3.0, kTitleFont = 4.0;

// First and last readings of a line, or false when its indices do not fit its acquisition.
bool LineEnds(const CMagSurvey& survey, const SurveyLine& line, const CMagRecord*& first,
              const CMagRecord*& last) {
    // A null acquisition gives n = 0, so every index fails the range check and acq is never
    // dereferenced.
    const CMagAcq* acq = LineAcquisition(survey, line);
    const int n = acq ? static_cast<int>(acq->Records.size()) : 0;
    if (line.StartIndex < 0 || line.EndIndex < 0 || line.StartIndex >= n || line.EndIndex >= n)
        return false;
    first = &acq->Records[line.StartIndex];
    last = &acq->Records[line.EndIndex];
    return true;
}

bool LineShown(const CMagSurvey& survey, const SurveyLine& line, bool wholeSurvey) {
    // The survey map shows every line; an acquisition map shows only lines whose AcqIndex equals
    // CurrentAcq.
    return wholeSurvey || line.AcqIndex == survey.CurrentAcq;
}

void DrawLineLabels(QPainter& painter, const MapFrame& f, const CMagSurvey& survey,
                    bool wholeSurvey) {
    for (const auto& line : survey.Lines) {
        const CMagRecord *a = nullptr, *b = nullptr;
        if (!LineShown(survey, line, wholeSurvey) || !LineEnds(survey, line, a, b)) continue;
        // The label anchors at the midpoint of the two end readings; the cast makes the sum double
        // arithmetic whatever LocalX's type.
        const double east = (static_cast<double>(a->LocalX) + b->LocalX) / 2;
        const double north = (static_cast<double>(a->LocalY) + b->LocalY) / 2;
        const LogicalPoint p = MapToLogical(f.Window, f.Scale, east, north);
        DrawAnchoredText(painter,
                         f.Device(p.X + kLineLabelDx * f.Scale, p.Y + kLineLabelDy * f.Scale),
                         line.Name, TextAnchor::TopLeft);
    }
}

void DrawLineSegments(QPainter& painter, const MapFrame& f, const CMagSurvey& survey,
                      bool wholeSurvey) {
    // A cosmetic pen keeps the width at 8 device pixels under the anisotropic transform.
    QPen pen(kLineSegmentColor, kSegmentPenWidth);
    pen.setCosmetic(true);
    painter.setPen(pen);
    for (const auto& line : survey.Lines) {
        const CMagRecord *a = nullptr, *b = nullptr;
        if (!LineShown(survey, line, wholeSurvey) || !LineEnds(survey, line, a, b)) continue;
        painter.drawLine(f.Pixel(a->LocalX, a->LocalY), f.Pixel(b->LocalX, b->LocalY));
    }
}

// The map frame in device pixels.
QRect FrameRect(const MapFrame& f) {
    // The frame side S is 1000 x PlotScale logical units; the transform maps it to the device
    // rectangle used as the clip.
    const double s = kMapFrameSize * f.Scale;
    return f.Transform.mapRect(QRectF(0, 0, s, s)).toAlignedRect();
}

void DrawFrameAndGrid(QPainter& painter, const MapFrame& f) {
    const double s = kMapFrameSize * f.Scale;
    painter.save();
    painter.setTransform(f.Transform);
    QPen frame(kFrameColor, kFramePenWidth);
    frame.setCosmetic(true);
    painter.setPen(frame);
    // Five points close the square by returning to the first corner.
    const QPointF corners[] = {{0, 0}, {0, s}, {s, s}, {s, 0}, {0, 0}};
    painter.drawPolyline(corners, 5);
    QPen grid(kGridColor, 1);
    grid.setCosmetic(true);
    painter.setPen(grid);
    for (int k = 1; k < kGridDivisions; ++k) {
        // Grid positions are truncated to whole logical units, e.g. S = 1000 gives 166, 333, 500,
        // 666, 833.
        const double at = static_cast<int>(k * s / kGridDivisions);
        painter.drawLine(QPointF(at, 0), QPointF(at, s));
        painter.drawLine(QPointF(0, at), QPointF(s, at));
    }
    painter.restore();
}

void DrawTicks(QPainter& painter, const MapFrame& f, const QFont& tickFont) {
    const double s = kMapFrameSize * f.Scale;
    const MapWindow& w = f.Window;
    painter.setFont(tickFont);
    painter.setPen(kFrameColor);
    for (int i = 0; i <= kGridDivisions; ++i) {
        // Seven latitudes evenly spaced from LatLow to LatHigh, each drawn left of the frame at
        // height i x S / 6 with six decimals.
        const double lat = w.LatLow + i * (w.LatHigh - w.LatLow) / kGridDivisions;
        DrawAnchoredText(
            painter, f.Device(kLatLabelX * f.Scale, i * s / kGridDivisions + kLatLabelDy * f.Scale),
            FormatFixed(lat, kTickDecimals), TextAnchor::TopCenter);
        // Longitude labels sit below the frame (logical y -30 x Scale), shifted 40 units right of
        // their grid position.
        const double lon = w.LonLow + i * (w.LonHigh - w.LonLow) / kGridDivisions;
        DrawAnchoredText(
            painter, f.Device(i * s / kGridDivisions + kLonLabelDx * f.Scale, kLonLabelY * f.Scale),
            FormatFixed(lon, kTickDecimals), TextAnchor::TopRight);
    }
}

void DrawTitles(QPainter& painter, const MapFrame& f, int base, const std::string& title) {
    const double s = f.Scale;
    painter.setPen(kFrameColor);
    // Font heights are given in logical units and multiplied by YScale to become device pixels.
    painter.setFont(CellFont("Times New Roman", kTitleFont * base * f.YScale, true));
    const QRectF rect = f.Transform.mapRect(
        QRectF(QPointF(0, kTitleBottom * s), QPointF(kMapFrameSize * s, kTitleTop * s)));
    DrawCenteredText(painter, rect, title);
    // Unlike the other titles, this height is rounded to an int before scaling, e.g. base 10 gives
    // 35.
    painter.setFont(
        CellFont("Times New Roman", static_cast<int>(kLonTitleFont * base + 0.5) * f.YScale, true));
    DrawAnchoredText(painter, f.Device(kLonTitleX * s, kLonTitleY * s), "Longitude (Degree)",
                     TextAnchor::TopLeft);
    painter.setFont(CellFont("Times New Roman", kLatTitleFont * base * f.YScale, true));
    DrawAnchoredText(painter, f.Device(kLatTitleX * s, kLatTitleY * s), "Latitude (Degree) ",
                     TextAnchor::TopLeft, true);
}

}  // namespace

std::string LocationMapTitle(const CMagSurvey& survey, const LocationMapOptions& o) {
    const CMagAcq* acq = survey.Current();
    // With no current acquisition the acquisition map's title is just " Location Map".
    const std::string prefix = o.WholeSurvey ? o.SurveyName : (acq ? acq->Name : std::string());
    return prefix + " Location Map";
}

bool LayoutLocationMap(CMagSurvey& survey, MapViewState& view, const LocationMapOptions& o,
                       const QRect& client, LocalXYCache* cache) {
    // Nothing is stored in the view when there is no acquisition or no current one.
    if (survey.Acquisitions.empty() || survey.Current() == nullptr) return false;
    PositionPrint own;
    // Without a cache every layout runs ConfirmLocalXY into a local print.
    if (cache)
        cache->Refresh(survey);
    else
        ConfirmLocalXY(survey, &own);
    MapExtent raw;
    // The survey map always measures every acquisition; an acquisition map does so only with
    // SurveyExtent set.
    if (!ComputeMapExtent(survey, cache ? cache->Print() : own, o.WholeSurvey || o.SurveyExtent,
                          raw))
        return false;
    // The stored extents carry the 3 % margin per side; the raw extent is not kept.
    StoreExtent(view, WidenExtent(raw));
    // Right and bottom are stored exclusive (left + width); PlotRectOf subtracts 1 to rebuild the
    // QRect.
    view.PlotRect[0] = client.left();
    view.PlotRect[1] = client.top();
    view.PlotRect[2] = client.left() + client.width();
    view.PlotRect[3] = client.top() + client.height();
    return true;
}

bool DrawLocationMap(QPainter& painter, CMagSurvey& survey, MapViewState& view,
                     const LocationMapOptions& o, const QRect& client, LocalXYCache* cache) {
    // Short-circuit: painting happens only after a successful layout.
    return LayoutLocationMap(survey, view, o, client, cache) &&
           PaintLocationMap(painter, survey, view, o);
}

bool PaintLocationMap(QPainter& painter, const CMagSurvey& survey, const MapViewState& view,
                      const LocationMapOptions& o) {
    // Checked again because PaintLocationMap can be called without a layout in the same pass.
    if (survey.Acquisitions.empty() || survey.Current() == nullptr) return false;
    const QRect client = PlotRectOf(view);
    // An empty stored PlotRect, e.g. no layout yet or a zero-size client, draws nothing.
    if (client.width() <= 0 || client.height() <= 0) return false;
    MapFrame f(view);
    f.Scale = view.PlotScale;
    f.Window = VisibleWindow(view);
    f.Transform = MapTransform(client, view.PlotScale);
    // Device pixels per logical unit vertically, e.g. H = 650 at PlotScale 1 gives 0.5.
    f.YScale = client.height() / (kMapWindowHeight * view.PlotScale);
    // The font base is truncated to an int after PlotScale is applied.
    const int base = static_cast<int>(FontBase(painter.device()) * view.PlotScale);
    const QFont tickFont =
        CellFont("Courier New", static_cast<int>(kTickFont * base + 0.5) * f.YScale, false);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    const std::string title = LocationMapTitle(survey, o);
    painter.setFont(tickFont);
    // The frame is drawn before the clip is set, so the outer half of its 3-pixel pen is not cut
    // off.
    DrawFrameAndGrid(painter, f);
    // A zoomed map keeps its readings and lines inside the frame, off the tick labels.
    painter.save();
    painter.setClipRect(FrameRect(f));
    // One PixelBits is reused by every squares call instead of each allocating its own.
    PixelBits scratch;  // lent to each drawing of squares in turn
    // Disabled readings go on top of the line segments: an edit must stay visible.
    if (o.WholeSurvey) {
        // Disabled readings of all acquisitions are gathered so they are all drawn after every
        // line segment.
        std::vector<QPoint> disabled;
        for (const auto& acq : survey.Acquisitions) {
            const std::vector<QPoint> own = DrawEnabledReadings(painter, f, client, acq, scratch);
            disabled.insert(disabled.end(), own.begin(), own.end());
        }
        if (!o.Hide) {
            painter.setPen(kFrameColor);
            DrawLineLabels(painter, f, survey, true);
            DrawLineSegments(painter, f, survey, true);
            DrawDisabledReadings(painter, f, client, disabled, scratch);
        }
    } else {
        const CMagAcq& acq = *survey.Current();
        const std::vector<QPoint> disabled = DrawEnabledReadings(painter, f, client, acq, scratch);
        // The band outline appears only on the acquisition map with advanced edit on and a band
        // present; it is green in add-line mode.
        if (o.AdvancedEdit && !o.SelectionEast.empty())
            DrawSelectionOutline(painter, view, o.SelectionEast, o.SelectionNorth,
                                 o.EditMode == kEditAddLine);
        if (!o.Hide) {
            painter.setPen(kFrameColor);
            DrawLineLabels(painter, f, survey, false);
            DrawLineSegments(painter, f, survey, false);
            DrawDisabledReadings(painter, f, client, disabled, scratch);
        }
    }
    // Dropping the frame clip lets the tick labels and titles outside the frame show.
    painter.restore();
    DrawTicks(painter, f, tickFont);
    DrawTitles(painter, f, base, title);
    painter.restore();
    return true;
}

void DrawSelectionOutline(QPainter& painter, const MapViewState& view,
                          const std::vector<double>& east, const std::vector<double>& north,
                          bool green) {
    // Mismatched lengths use the shorter list; fewer than two corners draw nothing.
    const std::size_t n = std::min(east.size(), north.size());
    if (n < 2) return;
    const MapWindow window = VisibleWindow(view);
    QPolygonF poly;
    for (std::size_t i = 0; i < n; ++i)
        poly << LogicalToPixel(view, MapToLogical(window, view.PlotScale, east[i], north[i]));
    QPen pen(green ? kGreenBandColor : kRedBandColor, kBandPenWidth, Qt::DotLine);
    pen.setCosmetic(true);
    painter.save();
    painter.setPen(pen);
    painter.drawPolyline(poly);
    painter.restore();
}

QRect PaintReadingSquares(QPainter& painter, const CMagAcq& acq, const MapViewState& view,
                          const std::vector<int>& indices) {
    const ReadingPixelMapper mapper(view);
    // At PlotScale 1 half = 2, giving 5 x 5 squares; at 2, half = 4 gives 9 x 9.
    const int half = static_cast<int>(kReadingHalfSize * view.PlotScale);
    // The plot rectangle is grown by half a square so readings whose square only partly enters it
    // are kept.
    const QRect client = PlotRectOf(view).adjusted(-half, -half, half, half);
    if (client.isEmpty()) return {};
    // Of readings sharing a pixel only the last listed shows, as when each is drawn in turn; a
    // dense stretch of a flight then costs one square per pixel.
    std::vector<bool> seen(static_cast<std::size_t>(client.width()) * client.height(), false);
    std::vector<std::pair<QPoint, bool>> shown;
    // Walking backwards, the first reading found at a pixel is the last listed one; shown fills in
    // reverse list order.
    for (auto it = indices.rbegin(); it != indices.rend(); ++it) {
        const int i = *it;
        // Indices outside the acquisition's records are skipped.
        if (i < 0 || static_cast<std::size_t>(i) >= acq.Records.size()) continue;
        const CMagRecord& r = acq.Records[static_cast<std::size_t>(i)];
        const QPointF p = mapper(r.LocalX, r.LocalY);
        // Square centres are rounded to the nearest pixel.
        const QPoint c(static_cast<int>(std::lround(p.x())), static_cast<int>(std::lround(p.y())));
        if (!client.contains(c)) continue;
        const std::size_t cell = static_cast<std::size_t>(c.y() - client.top()) * client.width() +
                                 (c.x() - client.left());
        if (seen[cell]) continue;
        seen[cell] = true;
        shown.push_back({c, r.MagValid});
    }
    QRect touched;
    painter.save();
    const double frame = kMapFrameSize * view.PlotScale;
    // Squares are clipped to the device frame, as in PaintLocationMap.
    painter.setClipRect(MapTransform(PlotRectOf(view), view.PlotScale)
                            .mapRect(QRectF(0, 0, frame, frame))
                            .toAlignedRect());
    // Reversing again restores list order, so later readings overlap earlier neighbours as in a
    // full paint.
    for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
        const QRect square(it->first.x() - half, it->first.y() - half, 2 * half + 1, 2 * half + 1);
        // A reading with MagValid set takes the enabled colour, otherwise the disabled one.
        painter.fillRect(square, it->second ? kEnabledReadingColor : kDisabledReadingColor);
        // Stays an empty rectangle when no square was drawn.
        touched |= square;
    }
    painter.restore();
    return touched;
}

}  // namespace kv
