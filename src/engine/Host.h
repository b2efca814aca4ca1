#pragma once
#include <QString>

namespace engine {

// Check boxes of the window that a sequence reads at the moment it gets to
// them.
enum class Flag {
    OverrideSpecialOptions, // the Intellibox's special options are overridden by commands
};

// What the engine needs of the window it works for.
class Host
{
public:
    virtual ~Host() = default;
    // Shows a step's message at once.
    virtual void DisplayInfoText(qint32 step) = 0;
    // Asks a Continue/Cancel question; true to go on.
    virtual bool AskToContinue(const QString &question) = 0;
    // Switches the programming-mode display (empties the message area).
    virtual void ShowProgrammingMode(bool on) = 0;
    // Shows why a write or a command failed, in the message area.
    virtual void ShowFailure(const QString &text) = 0;
    // The reply area.
    virtual QString ReplyText() const = 0;
    virtual void SetReplyText(const QString &text) = 0;
    // A check box's state now.
    virtual bool ReadFlag(Flag flag) const = 0;
    // Enables or disables the direct commands (Stop, Go, F0, protocols).
    virtual void EnableDirectCommands(bool on) = 0;
    virtual void Beep() = 0;
    virtual void ShowMessageBox(const QString &text) = 0;
    // The same box with the warning icon: for what went wrong in a write.
    virtual void ShowWarningBox(const QString &text) = 0;
    // The interface language now (App.gLanguage: 1 French, 2 German, 4
    // Dutch, any other value English), for what the engine puts in words.
    virtual qint32 InterfaceLanguage() const = 0;
};

} // namespace engine
