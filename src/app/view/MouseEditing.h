// Mouse editing in the view: rectangle drags on the current-acquisition map and on the time
// series, the advanced-edit band, manual leveling clicks, and the rubber bands painted over the
// view's cached picture while a drag lasts.
#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <Qt>

#include "document/DocMouseEdit.h"

class QMouseEvent;
class QPainter;

namespace kv {

class CKelvorateView;
class ChartPanel;

class MouseEditing {
public:
    explicit MouseEditing(CKelvorateView& view) : view_(view) {}

    void Press(QMouseEvent* event);
    void Move(QMouseEvent* event);
    void Release(QMouseEvent* event);
    void Cancel();

    // Rubber band, rubber line and the advanced-edit band over the picture.
    void PaintOverlay(QPainter& painter) const;

    // Status text for a position: map latitude, longitude, east and north, or a chart's time
    // (or distance) and value; empty outside any plot.
    QString PositionText(QPoint p) const;

    bool Tracking = false;
    QPoint TrackStart, TrackPoint;  // client pixels
    QRect TrackRect;                // rubber band drawn, empty when none

private:
    enum class Drag { MapRectangle, Band, SeriesRectangle };
    void StartRectangle(QPoint p, Drag kind);
    void FinishMapRectangle();
    void FinishBand(QPoint p);
    void FinishSeriesRectangle();
    void PressOnSeries(QPoint p, bool right);
    // The time-series panel whose plot area holds the point, in the editing order.
    const ChartPanel* SeriesPanelAt(QPoint p, SeriesPanel& kind) const;
    QRect OverlayBounds() const;

    CKelvorateView& view_;
    Drag drag_ = Drag::MapRectangle;
    Qt::MouseButton button_ = Qt::NoButton;  // the button that started the drag
    SeriesPanel seriesPanel_ = SeriesPanel::Mag;
};

}  // namespace kv
