#pragma once
#include <QString>
#include <functional>

// Message box and beep. Tests install hooks to record them instead of
// showing a box or sounding the bell.
namespace framework {

struct UiHooks {
    std::function<void(const QString &)> messageBox;
    std::function<void()> beep;
};
UiHooks &uiHooks();

// A modal message box with the program's name as title and an OK button.
void MessageBox(const QString &text);
// The system beep.
void Beep();

} // namespace framework
