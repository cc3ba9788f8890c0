// The status bar: the message pane and the caps-lock, num-lock and scroll-lock indicators.
#pragma once

#include <QStatusBar>

class QLabel;

namespace kv {

class CStatusPanes : public QStatusBar {
    Q_OBJECT
public:
    explicit CStatusPanes(QWidget* parent = nullptr);
    ~CStatusPanes() override;

    QLabel* Indicator(int index) const { return indicators_[index]; }  // 0 CAP, 1 NUM, 2 SCRL
    void SetLockStates(bool caps, bool num, bool scroll);
    void ShowMessage(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* indicators_[3] = {};
    bool scroll_ = false;
};

}  // namespace kv
