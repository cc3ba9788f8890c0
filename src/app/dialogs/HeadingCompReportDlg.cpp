/*
 * Shows the outcome of a heading compensation: its report lines and warnings as fixed-width text,
 * above a plot widget that redraws the calibration trace at whatever size it is given. The trace
 * is moved into the widget, which keeps it for its paint events.
 */
#include "app/dialogs/HeadingCompReportDlg.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

#include "view/CompensationPlot.h"

namespace kv {

namespace {
constexpr int kTextLines = 16;      // figures visible without scrolling
constexpr int kTextColumns = 96;    // characters of a figure line
constexpr int kPlotHeightPx = 380;  // the two panels of the plot
constexpr int kWindowWidthPx = 900;
constexpr int kWindowHeightPx = 760;
}  // namespace

CCompensationPlotWidget::CCompensationPlotWidget(CompensationTrace trace, QWidget* parent)
    : QWidget(parent), trace_(std::move(trace)) {
    setObjectName(QStringLiteral("compensationPlot"));
    // This sets only a minimum height; the dialog's layout gives the plot all the extra height.
    setMinimumHeight(kPlotHeightPx);
}

void CCompensationPlotWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    DrawCompensationPlot(painter, rect(), trace_,
                         "Calibration flight, band-passed total field before and after");
}

CHeadingCompReportDlg::CHeadingCompReportDlg(const CompensationOutcome& outcome,
                                             CompensationTrace trace, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(tr("Heading Compensation Report"));
    auto* figures = new QPlainTextEdit(this);
    figures->setObjectName(QStringLiteral("figures"));
    figures->setReadOnly(true);
    figures->setLineWrapMode(QPlainTextEdit::NoWrap);
    figures->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    QStringList lines;
    for (const std::string& line : CompensationReportLines(outcome))
        lines << QString::fromStdString(line);
    // The warnings heading appears only when there are warnings, and each warning is indented by
    // two spaces.
    if (!outcome.Warnings.empty()) lines << tr("Warnings:");
    for (const std::string& warning : outcome.Warnings)
        lines << QStringLiteral("  ") + QString::fromStdString(warning);
    figures->setPlainText(lines.join(QLatin1Char('\n')));
    const QFontMetrics metrics(figures->font());
    // Sized from the width of "0" in the fixed font, at 96 characters by 16 lines, so a report
    // line fits with wrapping off.
    figures->setMinimumSize(metrics.horizontalAdvance(QLatin1Char('0')) * kTextColumns,
                            metrics.lineSpacing() * kTextLines);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setObjectName(QStringLiteral("close"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(figures);
    layout->addWidget(new CCompensationPlotWidget(std::move(trace), this), 1);
    layout->addWidget(buttons);
    // The window is at least 900 by 760, or larger if the contents ask for more.
    resize(sizeHint().expandedTo(QSize(kWindowWidthPx, kWindowHeightPx)));
}

}  // namespace kv
