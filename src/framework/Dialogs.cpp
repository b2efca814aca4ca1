#include "framework/Dialogs.h"

#include <QApplication>
#include <QMessageBox>

namespace framework {

UiHooks &uiHooks()
{
    static UiHooks hooks;
    return hooks;
}

void MessageBox(const QString &text)
{
    if (uiHooks().messageBox) {
        uiHooks().messageBox(text);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Kestrow"), text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.exec();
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
