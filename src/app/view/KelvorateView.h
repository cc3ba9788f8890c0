// The single view: draws the document's current plot and turns keys and mouse actions into
// document commands.
#pragma once

#include <QWidget>

#include "view/PlotDraw.h"

namespace kv {

class CKelvorateDoc;

class CKelvorateView : public QWidget {
    Q_OBJECT
public:
    CKelvorateView(CKelvorateDoc& doc, QWidget* parent = nullptr);

    // Commands the view handles: 2, 4, 32860, 32861, 32863 (advanced edit) and 32892, 32895,
    // 32897, 32899 (plot exports). Unknown ids do nothing.
    void HandleViewCommand(int id);
    // Enable rule of the KML export (32897) and of the picture exports.
    bool CanExportKml() const;
    bool CanExportPicture() const;

    // Repaints from the document (image plot types are gridded first, with progress).
    void RedrawFromDocument();

signals:
    // Text for the status bar's message pane (the position or value under the mouse).
    void StatusMessage(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CKelvorateDoc& doc_;
    PlotViews views_;
};

}  // namespace kv
