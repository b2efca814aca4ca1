#include "units/SequenceCCSchnitte2.h"

namespace engine {

Sequence SequenceCCSchnitte2(const QByteArray &goFrame, const QByteArray &registerFrame, const QString &question)
{
    return {
        Step::clearReply(),
        // Only the loco to be programmed on the track.
        Step::message(19), Step::ask(question),
        // Go.
        Step::message(3), Step::frame(goFrame), Step::endIfCancelled(),
        // The new value.
        Step::message(5), Step::frame(registerFrame),
    };
}

} // namespace engine
