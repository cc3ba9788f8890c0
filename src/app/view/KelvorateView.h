// The single view: draws the document's current plot and turns keys and mouse actions into
// document commands.
#pragma once

#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "view/PlotDraw.h"

namespace kv {

class CKelvorateDoc;
class MouseEditing;

// What the view shows while the survey holds no acquisition.
inline constexpr char kStartHint[] = "File > Import csv File... to start";

// The dialogs the view opens; tests put their own in place of the real, modal ones.
struct ViewDialogs {
    std::function<bool(CKelvorateDoc&, QWidget*)> ImageSettings;           // 32886
    std::function<bool(CKelvorateDoc&, int, QWidget*)> LineEditSelection;  // mode 1, 2, 3
    // A save dialog: title, filter (Qt form), default suffix, start folder; empty when cancelled.
    std::function<QString(QWidget*, const QString&, const QString&, const QString&, const QString&)>
        SavePath;
};

class CKelvorateView : public QWidget {
    Q_OBJECT
public:
    CKelvorateView(CKelvorateDoc& doc, QWidget* parent = nullptr);
    ~CKelvorateView() override;

    // Commands the view handles: 2, 4, 32860, 32861, 32863 (advanced edit) and 32892, 32895,
    // 32897, 32899 (plot exports). Unknown ids do nothing.
    void HandleViewCommand(int id);
    // Enable rule of the KML export (32897) and of the picture exports.
    bool CanExportKml() const;
    bool CanExportPicture() const;

    // Repaints from the document (image plot types are gridded first, with progress).
    void RedrawFromDocument();

    // ---- for mouse editing, screenshots and tests ----
    CKelvorateDoc& Document() { return doc_; }
    PlotViews& Views() { return views_; }
    ViewDialogs& Dialogs() { return dialogs_; }
    // The picture of the plot the overlays are painted over (rendered on demand).
    const QImage& Picture();
    // Number of full renders of the picture so far (a rectangle edit on the map makes none).
    int FullRenders() const { return fullRenders_; }
    // Repaints only the squares of these readings of the current acquisition.
    void RepaintSquares(const std::vector<int>& indices);
    // The picture is rendered again at the next paint (layout unchanged).
    void InvalidatePicture();
    // Ends a drag without editing anything.
    void CancelDrag();

signals:
    // Text for the status bar's message pane (the position or value under the mouse).
    void StatusMessage(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void Redraw(bool fromPaint);
    void Relayout();
    bool HandleCharacter(QChar c);
    bool HandleKeyDown(int key);
    void OpenLineEditSelection(int editMode);

    CKelvorateDoc& doc_;
    PlotViews views_;
    ViewDialogs dialogs_;
    QImage picture_;
    bool pictureValid_ = false;
    bool gridRefused_ = false;  // gridding was cancelled: wait for the next explicit redraw
    int fullRenders_ = 0;
    std::unique_ptr<MouseEditing> mouse_;
};

}  // namespace kv
