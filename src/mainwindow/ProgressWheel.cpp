/*
 * Draws an eight-spoke wheel whose darkest spoke advances one place on each timer tick while the
 * widget is shown. showEvent starts a 125 ms timer, hideEvent stops it, and each tick steps m_step
 * and repaints. setVisible also sets the parent's right margin, so the parent's text stays clear
 * of the wheel.
 */
#include "mainwindow/ProgressWheel.h"

#include <QPainter>
#include <QTimerEvent>
#include <QtMath>

ProgressWheel::ProgressWheel(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ProgressWheel::setVisible(bool visible)
{
    QWidget::setVisible(visible);
    // The right margin runs from the wheel's left edge to the parent's right edge, plus the gap.
    // For example, a parent 200 wide with the wheel at x 180 gets a margin of 23.
    constexpr int kGap = 3;
    if (QWidget *text = parentWidget())
        text->setContentsMargins(0, 0, visible ? text->width() - x() + kGap : 0, 0);
}

void ProgressWheel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(width() / 2.0, height() / 2.0);
    const double outer = qMin(width(), height()) / 2.0 - 1;
    const double inner = outer * 0.45;
    constexpr int kSpokes = 8;
    for (int i = 0; i < kSpokes; ++i) {
        const double angle = 2 * M_PI * i / kSpokes;
        // When the step is 2, spoke 2 has age 0 and is fully opaque. Spoke 3 has age (2-3+8)%8 =
        // 7, so its alpha is 1/8. Adding kSpokes keeps the modulo from going negative.
        const int age = (m_step - i + kSpokes) % kSpokes;
        QColor c(60, 60, 60);
        c.setAlphaF(1.0 - age / double(kSpokes));
        p.setPen(QPen(c, 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(centre + QPointF(inner * qCos(angle), inner * qSin(angle)),
                   centre + QPointF(outer * qCos(angle), outer * qSin(angle)));
    }
}

void ProgressWheel::showEvent(QShowEvent *)
{
    if (!m_timer)
        m_timer = startTimer(125);
}

void ProgressWheel::hideEvent(QHideEvent *)
{
    if (m_timer) {
        killTimer(m_timer);
        m_timer = 0;
    }
}

void ProgressWheel::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_timer) {
        // The 8 must match kSpokes in paintEvent, or the step and the spoke ages drift apart.
        m_step = (m_step + 1) % 8;
        update();
    }
}
