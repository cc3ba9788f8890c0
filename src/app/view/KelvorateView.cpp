#include "app/view/KelvorateView.h"

#include <QPainter>

#include "document/KelvorateDoc.h"

namespace kv {

CKelvorateView::CKelvorateView(CKelvorateDoc& doc, QWidget* parent) : QWidget(parent), doc_(doc) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

void CKelvorateView::HandleViewCommand(int) {}

bool CKelvorateView::CanExportKml() const { return false; }
bool CKelvorateView::CanExportPicture() const { return doc_.HasAcquisitions(); }

void CKelvorateView::RedrawFromDocument() { update(); }

void CKelvorateView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    DrawPlot(painter, doc_, rect(), views_);
}

}  // namespace kv
