/*
 * Picks the window that message boxes belong to and shows them. A startup hook remembers the last
 * active window that is no dialog. DialogOwner tries the scoped owner, then the active window,
 * then that remembered one. The scoped owner and the remembered window count only while shown.
 * Installed test hooks take the place of the box and the bell.
 */
#include "framework/Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QWindow>

namespace framework {

namespace {

// The window itself, or for a dialog the window it belongs to.
QWidget *ownerOf(QWidget *window)
{
    // Climbs dialog by dialog to the first window that is no dialog; a dialog without a parent
    // yields nullptr.
    while (qobject_cast<QDialog *>(window))
        window = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    return window;
}

QPointer<QWidget> &scopedOwner()
{
    static QPointer<QWidget> window;
    return window;
}

QPointer<QWidget> &lastActive()
{
    static QPointer<QWidget> window;
    return window;
}

// Follows the active window from the start of the application on.
void followActiveWindow()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, qApp, [](QWindow *) {
        if (QWidget *owner = ownerOf(QApplication::activeWindow()))
            lastActive() = owner;
    });
}
// Runs when the core application is built; under a plain QCoreApplication nothing is followed.
Q_COREAPP_STARTUP_FUNCTION(followActiveWindow)

} // namespace

UiHooks &uiHooks()
{
    static UiHooks hooks;
    return hooks;
}

// Scopes nest: each destructor restores the owner in force before it, so scopes must end in the
// reverse order of their creation.
DialogOwnerScope::DialogOwnerScope(QWidget *owner)
    : m_previous(scopedOwner())
{
    scopedOwner() = owner;
}

DialogOwnerScope::~DialogOwnerScope()
{
    scopedOwner() = m_previous;
}

QWidget *DialogOwner()
{
    if (QWidget *owner = scopedOwner(); owner && owner->isVisible())
        return owner;
    if (QWidget *owner = ownerOf(QApplication::activeWindow()))
        return owner;
    QWidget *last = lastActive();
    return last && last->isVisible() ? last : nullptr;
}

namespace {
void showBox(QMessageBox::Icon icon, const QString &text)
{
    if (uiHooks().messageBox) {
        uiHooks().messageBox(text);
        return;
    }
    QMessageBox box(icon, QStringLiteral("Kestrow"), text, QMessageBox::Ok, DialogOwner());
    // Plain text, so markup characters in a message show as written.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}
} // namespace

void MessageBox(const QString &text)
{
    showBox(QMessageBox::NoIcon, text);
}

void WarningBox(const QString &text)
{
    showBox(QMessageBox::Warning, text);
}

void Beep()
{
    if (uiHooks().beep) {
        uiHooks().beep();
        return;
    }
    QApplication::beep();
}

} // namespace framework
