// The report of a heading compensation: its figures as text and the calibration flight's
// band-passed field before and after, drawn by the program's own plot code.
#pragma once

#include <QDialog>
#include <QWidget>

#include "document/CompensationModels.h"
#include "processing/CompensationTrace.h"

namespace kv {

// The before/after plot of a trace, redrawn at any size.
class CCompensationPlotWidget : public QWidget {
    Q_OBJECT

public:
    CCompensationPlotWidget(CompensationTrace trace, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CompensationTrace trace_;
};

class CHeadingCompReportDlg : public QDialog {
    Q_OBJECT

public:
    CHeadingCompReportDlg(const CompensationOutcome& outcome, CompensationTrace trace,
                          QWidget* parent);
};

}  // namespace kv
