#pragma once
#include <QFont>
#include <QPoint>
#include <QString>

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

} // namespace framework
