#pragma once
#include <QWidget>

// A small spinning wheel that tells a write is under way. It turns only while
// it is shown. It stands in the corner of the text it goes with (its parent):
// while it is shown, that text keeps clear of the wheel's column, so the
// wheel is never drawn over a word.
class ProgressWheel : public QWidget
{
    Q_OBJECT
public:
    explicit ProgressWheel(QWidget *parent = nullptr);
    void setVisible(bool visible) override;

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;
    void timerEvent(QTimerEvent *) override;

private:
    int m_timer = 0;
    int m_step = 0;
};
