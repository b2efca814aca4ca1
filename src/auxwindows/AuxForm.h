#pragma once
#include "framework/FormPlacement.h"
#include <QFont>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QPoint>
#include <QString>
#include <QWidget>

#include "shell/MenuBar1.h"

// Building blocks shared by the forms of the auxiliary windows.
namespace auxwindows {

// Makes window a top-level window with the program's menu bar over a content
// area of width x height (the form's size). A fixed window keeps that size; a
// resizable one may be sized from 64 x 64 to 32000 x 32000.
inline QWidget *setUpWindow(QMainWindow *window, const char *name, int width, int height, bool resizable,
                            bool minimise)
{
    window->setObjectName(QString::fromLatin1(name));
    window->setAttribute(Qt::WA_DeleteOnClose);
    Qt::WindowFlags flags = Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    if (minimise)
        flags |= Qt::WindowMinimizeButtonHint;
    window->setWindowFlags(flags);
    MenuBar1::instance()->attachTo(window);
    auto *content = new QWidget(window);
    content->setObjectName(QStringLiteral("content"));
    if (resizable) {
        content->setMinimumSize(64, 64);
        content->setMaximumSize(32000, 32000);
        window->setCentralWidget(content);
        window->resize(width, height + window->menuBar()->sizeHint().height());
    } else {
        content->setFixedSize(width, height);
        window->setCentralWidget(content);
        window->layout()->setSizeConstraint(QLayout::SetFixedSize);
    }
    return content;
}

using framework::place;

// A static text: plain text, never read as markup.
inline QLabel *staticText(QWidget *parent, const char *name, QPoint origin, int left, int top, int width,
                          int height, int size, const QString &text, bool multiline,
                          Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop)
{
    auto *label = place(new QLabel(parent), name, origin, left, top, width, height, size);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(align);
    label->setWordWrap(multiline);
    label->setText(text);
    return label;
}

} // namespace auxwindows
