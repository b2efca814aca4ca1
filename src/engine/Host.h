#pragma once
#include <QString>

namespace engine {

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
    // Shows why a write failed, in the message area.
    virtual void ShowFailure(const QString &text) = 0;
};

} // namespace engine
