#include "app/StatusPanes.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>

namespace kv {

namespace {
// X11 key-state bits that carry the lock keys in a key event's native modifiers.
constexpr quint32 kX11LockMask = 0x02;
constexpr quint32 kX11NumLockMask = 0x10;  // Mod2, where X servers put Num Lock
const char* const kIndicatorTexts[3] = {"CAP", "NUM", "SCRL"};
}  // namespace

CStatusPanes::CStatusPanes(QWidget* parent) : QStatusBar(parent) {
    setObjectName(QStringLiteral("StatusBar"));
    for (int i = 0; i < 3; ++i) {
        auto* label = new QLabel(QString::fromLatin1(kIndicatorTexts[i]), this);
        label->setAlignment(Qt::AlignCenter);
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("SCRL")) + 12);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        addPermanentWidget(label);
        indicators_[i] = label;
    }
    SetLockStates(false, false, false);
    ShowMessage(QStringLiteral("Ready"));
    // The lock keys' states arrive with every key event of the program.
    qApp->installEventFilter(this);
}

CStatusPanes::~CStatusPanes() {
    qApp->removeEventFilter(this);
}

void CStatusPanes::SetLockStates(bool caps, bool num, bool scroll) {
    const bool on[3] = {caps, num, scroll};
    // A key that is off shows its name greyed.
    for (int i = 0; i < 3; ++i) indicators_[i]->setEnabled(on[i]);
}

void CStatusPanes::ShowMessage(const QString& text) {
    showMessage(text.isEmpty() ? QStringLiteral("Ready") : text);
}

bool CStatusPanes::eventFilter(QObject* watched, QEvent* event) {
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) &&
        QGuiApplication::platformName() == QLatin1String("xcb")) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (event->type() == QEvent::KeyPress && key->key() == Qt::Key_ScrollLock &&
            !key->isAutoRepeat())
            scroll_ = !scroll_;
        const quint32 state = key->nativeModifiers();
        SetLockStates(state & kX11LockMask, state & kX11NumLockMask, scroll_);
    }
    return QStatusBar::eventFilter(watched, event);
}

}  // namespace kv
