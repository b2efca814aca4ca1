/*
 * Custom painting for form controls so that captions fit their fixed places. placesOf gives the
 * one geometry that both paintWrapped and captionRect use, so the painted caption and the reported
 * rectangle always agree. FittingLabel picks a font by trying narrower letters and then smaller
 * pixel sizes until the text's bounding box fits its contents rectangle. FormPopup elides the
 * current row itself before the style draws the label. PickList measures its rows and widens its
 * view just before each opening.
 */
#include "mainwindow/WrappingControls.h"

#include <QAbstractItemView>
#include <QFontInfo>
#include <QFrame>
#include <QLayout>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QWheelEvent>

namespace {

// Measuring and drawing share these flags, so the measured height is the height of the text that
// is actually drawn.
constexpr int kCaptionFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

struct WrappedPlaces {
    QRect caption;
    QRect indicator;
};

// The caption wraps within the style's room for it beside the indicator; the
// indicator stands beside the middle of the caption.
WrappedPlaces placesOf(const QAbstractButton *button, const QStyleOptionButton &option, bool radio, int firstRow)
{
    const QStyle *style = button->style();
    const QRect room = style->subElementRect(radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents,
                                             &option, button);
    // The measuring rectangle is 10000 pixels tall so the height is never clipped; only the room's
    // width decides where lines wrap.
    const int height = option.fontMetrics
                           .boundingRect(QRect(room.x(), 0, room.width(), 10000), kCaptionFlags, option.text)
                           .height();
    // For example, with firstRow 20 and a one-line height of 14, the area is 20 and the caption
    // top is y+3. A 30-pixel caption exceeds 20, so it is centred in the whole box instead. A
    // firstRow of 0 always uses the whole box.
    const int area = (firstRow > 0 && height <= firstRow) ? firstRow : option.rect.height();
    WrappedPlaces places;
    places.caption = QRect(room.x(), option.rect.y() + (area - height) / 2, room.width(), height);
    places.indicator = style->subElementRect(
        radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &option, button);
    // The indicator is centred vertically on the caption rather than on the box.
    places.indicator.moveTop(places.caption.y() + (height - places.indicator.height()) / 2);
    return places;
}

void paintWrapped(QAbstractButton *button, const QStyleOptionButton &option, bool radio, int firstRow)
{
    const WrappedPlaces places = placesOf(button, option, radio, firstRow);
    QStylePainter painter(button);
    // This is a copy of the option with only the rectangle moved, so the style draws the indicator
    // at the computed place with the button's own state.
    QStyleOptionButton indicator = option;
    indicator.rect = places.indicator;
    painter.drawPrimitive(radio ? QStyle::PE_IndicatorRadioButton : QStyle::PE_IndicatorCheckBox, indicator);
    // The enabled flag comes from the option, so a disabled button's caption is drawn in the
    // style's disabled colour.
    painter.drawItemText(places.caption, kCaptionFlags, option.palette, option.state & QStyle::State_Enabled,
                         option.text, QPalette::WindowText);
    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.initFrom(button);
        // The focus frame surrounds the caption, grown by 2 pixels sideways and 1 pixel
        // vertically, then clipped to the button so it never spills outside.
        focus.rect = places.caption.adjusted(-2, -1, 2, 1).intersected(button->rect());
        focus.backgroundColor = option.palette.window().color();
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

} // namespace

WrappingCheckBox::WrappingCheckBox(const QString &text, QWidget *parent)
    : QCheckBox(text, parent)
{
}

QRect WrappingCheckBox::captionRect() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    return placesOf(this, option, false, m_firstRow).caption;
}

void WrappingCheckBox::paintEvent(QPaintEvent *)
{
    QStyleOptionButton option;
    initStyleOption(&option);
    paintWrapped(this, option, false, m_firstRow);
}

bool WrappingCheckBox::hitButton(const QPoint &pos) const
{
    // Any point inside the widget counts as a hit, so a click on any wrapped caption line toggles
    // the box.
    return rect().contains(pos);
}

WrappingRadioButton::WrappingRadioButton(const QString &text, QWidget *parent)
    : QRadioButton(text, parent)
{
}

QRect WrappingRadioButton::captionRect() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    // A radio button passes 0 as firstRow, so its caption is always centred in the whole box.
    return placesOf(this, option, true, 0).caption;
}

void WrappingRadioButton::paintEvent(QPaintEvent *)
{
    QStyleOptionButton option;
    initStyleOption(&option);
    paintWrapped(this, option, true, 0);
}

bool WrappingRadioButton::hitButton(const QPoint &pos) const
{
    return rect().contains(pos);
}

FittingLabel::FittingLabel(QWidget *parent)
    : QLabel(parent)
{
}

QFont FittingLabel::fittedFont() const
{
    const QRect room = contentsRect();
    const int flags = Qt::AlignLeft | Qt::AlignTop | (wordWrap() ? Qt::TextWordWrap : 0);
    // Without word wrap, a line wider than the room gives a bounding width above room.width(), so
    // it does not fit.
    const auto fits = [&](const QFont &font) {
        const QRect needed = QFontMetrics(font).boundingRect(room, flags, text());
        return needed.width() <= room.width() && needed.height() <= room.height();
    };
    if (fits(font()))
        return font();
    if (m_narrows) {
        QFont narrower = font();
        // Stretch is tried from 99 down to kNarrowestStretch percent at the label's own size; the
        // first stretch that fits wins.
        for (int stretch = 99; stretch >= kNarrowestStretch; --stretch) {
            narrower.setStretch(stretch);
            if (fits(narrower))
                return narrower;
        }
    }
    QFont smaller = font();
    // QFontInfo reports the real pixel size even for a font set in points. For a 13-pixel font,
    // the loop tries 12, 11, 10 and 9; the narrowed font is not combined with these sizes.
    for (int size = QFontInfo(font()).pixelSize() - 1; size >= kSmallestPixelSize; --size) {
        smaller.setPixelSize(size);
        if (fits(smaller))
            return smaller;
    }
    // When nothing fits, the 9-pixel font is returned. If the label's font is already 9 pixels or
    // smaller, the loop does not run and the unchanged font comes back.
    return smaller;
}

void FittingLabel::paintEvent(QPaintEvent *event)
{
    const QFont font = fittedFont();
    // When the label's own font fits, QLabel paints as usual; only a changed font takes the custom
    // path below.
    if (font == this->font()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setFont(font);
    drawFrame(&painter);
    // visualAlignment mirrors left and right in right-to-left layouts, as QLabel does.
    const int flags = int(QStyle::visualAlignment(layoutDirection(), alignment())) | (wordWrap() ? Qt::TextWordWrap : 0);
    style()->drawItemText(&painter, contentsRect(), flags, palette(), isEnabled(), text(), foregroundRole());
}

FormPopup::FormPopup(QWidget *parent)
    : QComboBox(parent)
{
}

QString FormPopup::shownText() const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The style draws the row one pixel in from either side of the edit
    // field, right of the row's icon if it has one.
    QRect room = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this)
                     .adjusted(1, 0, -1, 0);
    if (!option.currentIcon.isNull())
        room.setLeft(room.left() + option.iconSize.width() + 4);
    // The elided width is the edit field's width less one pixel on each side, and less the icon
    // width plus 4 when the row has an icon.
    return fontMetrics().elidedText(option.currentText, Qt::ElideRight, room.width());
}

void FormPopup::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    // The frame and arrow are drawn first from the original option; the label is then drawn with
    // the already-elided text, so the style never has to cut it.
    option.currentText = shownText();
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

void FormPopup::wheelEvent(QWheelEvent *event)
{
    // An ignored wheel event goes on to the parent widget, so turning the wheel scrolls what is
    // around the list instead of changing its row.
    event->ignore();
}

PickList::PickList(QWidget *parent)
    : FormPopup(parent)
{
}

void PickList::showPopup()
{
    // The width is set before the base class opens the view, so the view opens already at that
    // width.
    fitOpenWidthToRows();
    FormPopup::showPopup();
}

void PickList::fitOpenWidthToRows()
{
    QAbstractItemView *rows = view();
    // Without eliding, the view draws each row whole at the width computed below.
    rows->setTextElideMode(Qt::ElideNone);
    // The widest row as the view draws it (text and margins), its frame, and
    // the scroll bar when not every row is shown at once.
    int need = rows->sizeHintForColumn(0) + 2 * rows->frameWidth();
    // A scroll bar appears only when there are more rows than maxVisibleItems, so its width is
    // added only then.
    if (count() > maxVisibleItems())
        need += rows->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, rows->verticalScrollBar());
    // The frame around the view is the list's pop-up window; together they
    // stay within the screen.
    int around = 0;
    if (const auto *frame = qobject_cast<const QFrame *>(rows->parentWidget())) {
        around = 2 * frame->frameWidth();
        if (frame->layout())
            around += frame->layout()->contentsMargins().left() + frame->layout()->contentsMargins().right();
    }
    // The minimum is applied before the screen cap, so the screen wins. For example, rows needing
    // 180 with a minimum of 240 give 240; on a screen 1920 wide with around = 4, the cap is 1916.
    need = qMax(need, m_minimumOpenWidth);
    if (const QScreen *where = screen())
        need = qMin(need, where->availableGeometry().width() - around);
    rows->setMinimumWidth(need);
}
