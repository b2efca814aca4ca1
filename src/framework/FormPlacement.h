#pragma once
#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace framework {

// Names a control and places it at window coordinates inside its parent,
// which sits at origin in window coordinates; a size above 0 gives its font
// that pixel size (a Mac text size n at 72 dpi is n pixels), 0 keeps the
// system's.
template <typename W>
W *place(W *w, const char *name, QPoint origin, int left, int top, int width, int height, int size)
{
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(left - origin.x(), top - origin.y(), width, height);
    if (size > 0) {
        QFont f = w->font();
        f.setPixelSize(size);
        w->setFont(f);
    }
    return w;
}

// Centres the text of a label, within the label's rectangle, on the middle of
// a line given in the coordinates of the label's parent. Text of two lines
// stands with its middle on that line.
inline void centreTextOn(QLabel *label, const QRect &line)
{
    // Twice the heights, so that odd heights need no rounding.
    const int shift = (2 * line.y() + line.height()) - (2 * label->y() + label->height());
    label->setContentsMargins(0, qMax(shift, 0), 0, qMax(-shift, 0));
    label->setAlignment((label->alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
}

// Stands the one-line text of a label on the line of the field beside it (an
// entry field draws its text in the middle of its height): the label keeps
// its rectangle and centres its text, within it, at the height of the
// field's middle.
inline void centreOnLineOf(QLabel *label, const QWidget *field)
{
    centreTextOn(label, field->geometry());
}

// The same beside a pop-up list, which draws its text in the middle of its
// text field (that is not the middle of the whole list in every style). The
// list and the label share their parent.
inline void centreOnTextLineOf(QLabel *label, const QComboBox *list)
{
    QStyleOptionComboBox option;
    option.initFrom(list);
    option.editable = list->isEditable();
    option.frame = list->hasFrame();
    const QRect field =
        list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list);
    centreTextOn(label, field.translated(list->pos()));
}

} // namespace framework
