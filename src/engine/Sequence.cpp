#include "engine/Sequence.h"

#include "engine/Host.h"
#include "engine/Link.h"
#include "engine/Writers.h"
#include "framework/Ticks.h"

namespace engine {

Outcome RunSteps(Link &link, const Sequence &steps, Host &host, QString *failure)
{
    bool saved = false;
    bool savedCts = false;
    bool ctsChanged = false;
    auto failWith = [&](const QString &why) {
        if (ctsChanged && link.isOpen())
            link.setCtsFlowControl(savedCts);
        if (failure)
            *failure = why;
        return Outcome::Failed;
    };

    for (const Step &step : steps) {
        switch (step.kind) {
        case Step::Kind::Message:
            host.DisplayInfoText(step.value);
            break;
        case Step::Kind::Question:
            if (!host.AskToContinue(step.text)) {
                if (ctsChanged && link.isOpen())
                    link.setCtsFlowControl(savedCts);
                return Outcome::Cancelled;
            }
            break;
        case Step::Kind::Byte: {
            QString why;
            if (!WriteByte(link, step.value, &why))
                return failWith(why);
            break;
        }
        case Step::Kind::Wait:
            framework::WaitTicks(step.value);
            break;
        case Step::Kind::CtsOff:
            if (!saved) {
                savedCts = link.ctsFlowControl();
                saved = true;
            }
            if (!link.setCtsFlowControl(false))
                return failWith(link.errorText());
            ctsChanged = true;
            break;
        case Step::Kind::CtsRestore:
            if (saved) {
                if (!link.setCtsFlowControl(savedCts))
                    return failWith(link.errorText());
                ctsChanged = false;
            }
            break;
        }
    }
    return Outcome::Done;
}

bool RunProgramming(Link &link, const Sequence &steps, Host &host)
{
    host.ShowProgrammingMode(true);
    QString failure;
    const Outcome outcome = RunSteps(link, steps, host, &failure);
    host.ShowProgrammingMode(false);
    if (outcome == Outcome::Failed) {
        host.ShowFailure(QStringLiteral("The write failed: %1 Nothing more was sent.")
                             .arg(failure.isEmpty() ? QStringLiteral("the port stopped working.") : failure));
    }
    return outcome == Outcome::Done;
}

} // namespace engine
