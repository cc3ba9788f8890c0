// The heading-calibration flight's band-passed total field before and after heading
// compensation: two panels on one time axis and one field range, so that the interference the
// model removed and what is left read at a glance.
#pragma once

#include <QPainter>
#include <QRect>
#include <string>

#include "processing/CompensationTrace.h"

namespace kv {

// Title strip, then the "before" panel above the "after" panel; nothing but the frame without
// readings.
void DrawCompensationPlot(QPainter& painter, const QRect& client, const CompensationTrace& trace,
                          const std::string& title);

}  // namespace kv
