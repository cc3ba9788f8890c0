/*
 * Implements the plot view. Picture() renders the document's plot into a cached QImage, and
 * paintEvent copies the exposed part onto the widget before MouseEditing paints its band or
 * rectangle on top. Image plot types whose grid is stale are gridded through RunWithProgress in
 * Redraw. gridRefused_ stops paints from restarting a cancelled gridding until RedrawFromDocument
 * clears it. Keys reach the document through HandleCharacter or HandleKeyDown, mouse events go to
 * MouseEditing, and modal dialogs open through the replaceable ViewDialogs functions.
 */
#include "app/view/KelvorateView.h"

#include <QFileDialog>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>

#include "app/dialogs/DialogRunners.h"
#include "app/framework/ProgressRunner.h"
#include "app/view/MouseEditing.h"
#include "app/view/ViewExports.h"
#include "document/DocMouseEdit.h"
#include "document/KelvorateDoc.h"
#include "view/LocationMap.h"

namespace kv {

namespace {

// Returns the first chosen path, or an empty string when the dialog is cancelled or yields no
// file. The default suffix is added when the typed name has none.
QString AskSavePath(QWidget* parent, const QString& title, const QString& filter,
                    const QString& suffix, const QString& startFolder) {
    QFileDialog dialog(parent, title, startFolder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(suffix);
    dialog.setOption(QFileDialog::ReadOnly, false);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front();
}

}  // namespace

CKelvorateView::CKelvorateView(CKelvorateDoc& doc, QWidget* parent)
    : QWidget(parent), doc_(doc), mouse_(std::make_unique<MouseEditing>(*this)) {
    // The picture covers the whole widget, so Qt need not clear the background before each paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Mouse tracking lets Move report positions to the status bar with no button pressed.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    views_.BandAsOverlay = true;
    dialogs_.ImageSettings = RunImageDisplayDialog;
    dialogs_.LineEditSelection = RunLineEditSelectionDialog;
    dialogs_.SavePath = AskSavePath;
}

CKelvorateView::~CKelvorateView() = default;

void CKelvorateView::HandleViewCommand(int id) {
    // Ids 32860, 32861 and 2 open the line edit selection in modes 1, 2 and 3. Ids 32863 and 4
    // both scale the selection width, differing only in the flag passed.
    switch (id) {
        case 32860:
            OpenLineEditSelection(1);
            break;
        case 32861:
            OpenLineEditSelection(2);
            break;
        case 2:
            OpenLineEditSelection(3);
            break;
        case 32863:
        case 4:
            if (ScaleSelectionWidth(doc_, id == 32863)) update();
            break;
        case 32892:
            ExportPicture(*this, PictureFormat::Bmp);
            break;
        case 32895:
            ExportPicture(*this, PictureFormat::Jpeg);
            break;
        case 32899:
            ExportPicture(*this, PictureFormat::Png);
            break;
        case 32897:
            // The enable rule is checked again here, so the export runs only with acquisitions and
            // an image plot type.
            if (CanExportKml()) ExportKml(*this);
            break;
        default:
            break;
    }
}

bool CKelvorateView::CanExportKml() const {
    return doc_.HasAcquisitions() && IsImagePlotType(doc_.Survey.PlotType);
}

bool CKelvorateView::CanExportPicture() const {
    return true;
}

void CKelvorateView::RedrawFromDocument() {
    // Clearing the flag lets an explicit redraw retry a gridding the user cancelled earlier.
    gridRefused_ = false;
    Redraw(false);
}

void CKelvorateView::Redraw(bool fromPaint) {
    // Gridding runs only for a stale image while no other command runs. A redraw queued by a paint
    // skips it after a refusal, which keeps a cancelled gridding from coming back at once.
    if (ImageIsStale(doc_) && !CommandRunning() && !(fromPaint && gridRefused_)) {
        RunWithProgress(this, tr("Gridding the image..."),
                        [this](const ProgressFn& progress) { GridImageIfStale(doc_, progress); });
        // After a cancel the image is still stale, and the flag keeps later paints from restarting
        // the gridding.
        gridRefused_ = ImageIsStale(doc_);
        const std::string notice = doc_.TakeImageNotice(doc_.Survey.PlotType);
        if (!notice.empty()) emit StatusMessage(QString::fromStdString(notice));
    }
    // Relayout also marks the picture invalid, so the update renders it afresh.
    Relayout();
    update();
}

void CKelvorateView::Relayout() {
    LayoutPlot(doc_, rect(), views_);
    pictureValid_ = false;
}

void CKelvorateView::InvalidatePicture() {
    pictureValid_ = false;
    update();
}

const QImage& CKelvorateView::Picture() {
    // The cache is reused only while valid and the same size as the widget, so a size change alone
    // forces a render.
    if (pictureValid_ && picture_.size() == size()) return picture_;
    // A layout made for another rectangle or plot type is redone before drawing.
    if (views_.Client != rect() || views_.LaidOutType != doc_.Survey.PlotType) Relayout();
    picture_ = QImage(size(), QImage::Format_RGB32);
    picture_.fill(Qt::white);
    QPainter painter(&picture_);
    // An empty start window says where a survey begins.
    if (!PaintPlot(painter, doc_, views_) && !doc_.HasAcquisitions()) {
        painter.setPen(Qt::darkGray);
        painter.drawText(picture_.rect(), Qt::AlignCenter, QString::fromLatin1(kStartHint));
    }
    painter.end();
    pictureValid_ = true;
    ++fullRenders_;
    return picture_;
}

void CKelvorateView::RepaintSquares(const std::vector<int>& indices) {
    const CMagAcq* acq = doc_.Survey.Current();
    // There is nothing to patch without a current acquisition or without indices.
    if (!acq || indices.empty()) return;
    // An invalid picture is rendered whole at the next paint anyway, so a full update is requested
    // instead of patching it.
    if (!pictureValid_) {
        update();
        return;
    }
    QPainter painter(&picture_);
    const QRect touched = PaintReadingSquares(painter, *acq, doc_.MapView, indices);
    painter.end();
    // On screen, only the rectangle the repainted squares cover is updated.
    update(touched);
}

void CKelvorateView::CancelDrag() {
    mouse_->Cancel();
}

void CKelvorateView::paintEvent(QPaintEvent* event) {
    // Gridding is queued to run after this paint returns, since it opens a modal dialog and pumps
    // events. This paint draws the existing picture meanwhile.
    if (ImageIsStale(doc_) && !gridRefused_ && !CommandRunning())
        QTimer::singleShot(0, this, [this] { Redraw(true); });
    const QImage& picture = Picture();
    QPainter painter(this);
    // Only the exposed rectangle is copied from the cached picture.
    painter.drawImage(event->rect(), picture, event->rect());
    mouse_->PaintOverlay(painter);
}

void CKelvorateView::resizeEvent(QResizeEvent*) {
    // Relayout marks the picture invalid, and the paint that follows a resize renders it again.
    Relayout();
}

void CKelvorateView::OpenLineEditSelection(int editMode) {
    // The mode is stored even when no dialog opens, so the overlay and later edits see it.
    doc_.EditMode = editMode;
    // The dialog opens only when advanced edit is on, the map (plot type 0) shows a band, and
    // acquisitions are loaded.
    const bool band = doc_.AdvancedEdit && doc_.MapView.HasBand() && doc_.HasAcquisitions() &&
                      doc_.Survey.PlotType == 0;
    // When the dialog returns true, the view redraws from the document. Otherwise only the overlay
    // is repainted.
    if (band && dialogs_.LineEditSelection && dialogs_.LineEditSelection(doc_, editMode, this))
        RedrawFromDocument();
    else
        update();
}

bool CKelvorateView::HandleCharacter(QChar c) {
    // Character commands need acquisitions and a plot type of 0 or more. Returning false means no
    // redraw.
    if (!doc_.HasAcquisitions() || doc_.Survey.PlotType < 0) return false;
    // Letters are lower-cased, so 'E' and 'e' act alike. + and - zoom only on the map.
    switch (c.toLower().unicode()) {
        case '+':
            return doc_.Survey.PlotType == 0 && doc_.ZoomIn();
        case '-':
            return doc_.Survey.PlotType == 0 && doc_.ZoomOut();
        case 'e':
            return doc_.ToggleDataPointEdit();
        case 'l':
            return doc_.ToggleAdvancedEdit();
        case 'm':
            return doc_.ToggleHide();
        // Undo and redo always ask for a redraw.
        case 'y':
            doc_.RedoRecordEdit();
            return true;
        case 'z':
            doc_.UndoRecordEdit();
            return true;
        default:
            return false;
    }
}

bool CKelvorateView::HandleKeyDown(int key) {
    switch (key) {
        case Qt::Key_Escape:
            return doc_.SwitchView();
        case Qt::Key_Home:
            return doc_.Home();
        case Qt::Key_Left:
            return doc_.Previous();
        case Qt::Key_Right:
            return doc_.Next();
        case Qt::Key_Up:
            return doc_.MoveUp();
        case Qt::Key_Down:
            return doc_.MoveDown();
        case Qt::Key_Insert:
            // Insert and Delete open modes 2 and 1, like commands 32861 and 32860.
            // OpenLineEditSelection already redraws or updates, so false avoids a second redraw.
            OpenLineEditSelection(2);
            return false;
        case Qt::Key_Delete:
            OpenLineEditSelection(1);
            return false;
        default:
            return false;
    }
}

void CKelvorateView::keyPressEvent(QKeyEvent* event) {
    const QString text = event->text();
    // A single printable character, such as 'z' for undo, goes to HandleCharacter. handledKey
    // covers only the listed keys without such text.
    const bool character = text.size() == 1 && text[0].isPrint();
    const bool handledKey =
        !character && (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Home ||
                       event->key() == Qt::Key_Left || event->key() == Qt::Key_Right ||
                       event->key() == Qt::Key_Up || event->key() == Qt::Key_Down ||
                       event->key() == Qt::Key_Insert || event->key() == Qt::Key_Delete);
    // Other keys get QWidget's default handling.
    if (!character && !handledKey) {
        QWidget::keyPressEvent(event);
        return;
    }
    // A key that changes the plot or the data ends a drag first: its layout would be stale.
    CancelDrag();
    const bool redraw = character ? HandleCharacter(text[0]) : HandleKeyDown(event->key());
    if (redraw) RedrawFromDocument();
    // The band and the edit modes show over the picture; they may have changed without a redraw.
    update();
}

// Mouse press, move and release go unchanged to MouseEditing, which keeps the drag state.
void CKelvorateView::mousePressEvent(QMouseEvent* event) {
    mouse_->Press(event);
}
void CKelvorateView::mouseMoveEvent(QMouseEvent* event) {
    mouse_->Move(event);
}
void CKelvorateView::mouseReleaseEvent(QMouseEvent* event) {
    mouse_->Release(event);
}

void CKelvorateView::mouseDoubleClickEvent(QMouseEvent* event) {
    // Only a left double click opens the image settings, and only on an image plot type with
    // acquisitions. A true result redraws from the document, gridding first if the image is stale.
    if (event->button() != Qt::LeftButton) return;
    if (!doc_.HasAcquisitions() || !IsImagePlotType(doc_.Survey.PlotType)) return;
    if (dialogs_.ImageSettings && dialogs_.ImageSettings(doc_, this)) RedrawFromDocument();
}

}  // namespace kv
