// Driving modal dialogs from tests: a watcher acts on the next modal window as soon as it opens
// (message boxes included), since exec() does not return until it is closed.
#pragma once

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

namespace kv::test {

// Calls `act` once on the first modal widget of type W that is not `except`, polling the event
// loop. A watcher with an `except` window gives up as soon as that window closes (the modal
// widget it waited for never came); any watcher gives up after a few seconds (the test then
// fails on its own checks).
template <class W>
void WhenModal(std::function<void(W*)> act, QWidget* except = nullptr) {
    auto* timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    const QPointer<QWidget> owner(except);
    QObject::connect(timer, &QTimer::timeout, [timer, act, except, owner, tries] {
        const bool ownerGone = except && (owner.isNull() || !owner->isVisible());
        W* w = ownerGone ? nullptr : qobject_cast<W*>(QApplication::activeModalWidget());
        if (!ownerGone && (!w || w == except) && ++*tries < 500) return;
        timer->stop();
        timer->deleteLater();
        if (w && w != except) act(w);
    });
    timer->start(10);
}

// The text of the next message box, which is then closed with its default answer or `answer`.
inline void AnswerMessageBox(QString* text, QMessageBox::StandardButton answer = QMessageBox::Ok,
                             QWidget* except = nullptr) {
    WhenModal<QMessageBox>(
        [text, answer](QMessageBox* box) {
            if (text) *text = box->text();
            QAbstractButton* b = box->button(answer);
            if (!b) b = box->defaultButton();
            QTest::mouseClick(b, Qt::LeftButton);
        },
        except);
}

inline void TypeInto(QWidget* dialog, const char* field, const QString& text) {
    auto* edit = dialog->findChild<QLineEdit*>(QString::fromLatin1(field));
    Q_ASSERT(edit);
    edit->selectAll();
    edit->clear();
    QTest::keyClicks(edit, text);
}

// Clicks a button where a user would: check boxes and radio buttons on their indicator, since
// a layout may stretch them far beyond their text.
inline void Click(QAbstractButton* b) {
    Q_ASSERT(b);
    const bool indicator = qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b);
    QTest::mouseClick(b, Qt::LeftButton, {},
                      indicator ? QPoint(b->height() / 2, b->height() / 2) : b->rect().center());
}

inline void ClickButton(QWidget* dialog, const char* name) {
    Click(dialog->findChild<QAbstractButton*>(QString::fromLatin1(name)));
}

inline void PressOk(QWidget* dialog) {
    ClickButton(dialog, "ok");
}

}  // namespace kv::test
