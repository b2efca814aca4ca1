#pragma once
#include <QString>
#include <functional>

class QWidget;

// Message box and beep. Tests install hooks to record them instead of
// showing a box or sounding the bell.
namespace framework {

struct UiHooks {
    std::function<void(const QString &)> messageBox;
    std::function<void()> beep;
};
UiHooks &uiHooks();

// The window a message box or question belongs to, which it opens centred
// over: the active window, or for a dialog the window that dialog belongs
// to. When no window is active (a dialog has just closed, and without a
// window manager nobody activates the window below it), the window that was
// active last and is still shown; nullptr when there is none.
QWidget *DialogOwner();

// A modal message box with the program's name as title and an OK button,
// centred over the window it belongs to.
void MessageBox(const QString &text);
// The system beep.
void Beep();

} // namespace framework
