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

// For its lifetime, the boxes and questions shown belong to `owner` (while
// it is shown), whichever window is active: a write's questions belong to the
// main window even when the user has brought another window to the front.
class DialogOwnerScope
{
public:
    explicit DialogOwnerScope(QWidget *owner);
    ~DialogOwnerScope();
    DialogOwnerScope(const DialogOwnerScope &) = delete;
    DialogOwnerScope &operator=(const DialogOwnerScope &) = delete;

private:
    QWidget *m_previous;
};

// A modal message box with the program's name as title and an OK button,
// centred over the window it belongs to.
void MessageBox(const QString &text);
// The same box with the platform's warning icon.
void WarningBox(const QString &text);
// The system beep.
void Beep();

} // namespace framework
