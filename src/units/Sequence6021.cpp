#include "units/Sequence6021.h"

#include "engine/Waits.h"

namespace engine {

Sequence Sequence6021(qint32 regV, qint32 value, const QString &resetQuestion)
{
    using namespace Command6051;
    const Step w = Step::wait(kWait150milisecondsTicks);
    const Step s1 = Step::wait(60);
    auto b = [](qint32 v) { return Step::byte(v); };
    Sequence steps {
        // Reset by hand: GO and STOP together until '99' blinks.
        Step::message(0), Step::question(resetQuestion),
        // Stop.
        Step::message(1), b(Stop), w, b(Stop), s1,
        // Turn the decoder on address 80: speed 0, change of direction.
        Step::ctsOff(),
        Step::message(2), b(Speed0), w, b(ProgrammingAddress), w, b(ChangeDirection), w, b(ProgrammingAddress), w,
        // Go.
        Step::message(3), b(Go), s1, Step::ctsRestore(),
    };
    const Sequence rest = RegisterAndValue6051(regV, value);
    steps.insert(steps.end(), rest.begin(), rest.end());
    return steps;
}

Sequence RegisterAndValue6051(qint32 regV, qint32 value)
{
    using namespace Command6051;
    const Step w = Step::wait(kWait150milisecondsTicks);
    const Step s1 = Step::wait(60);
    const Step s2 = Step::wait(120);
    auto b = [](qint32 v) { return Step::byte(v); };
    return {
        // The register number as an address: speed 0 for 80, speed 0 and
        // change of direction for the register.
        Step::message(4), b(Speed0), w, b(ProgrammingAddress), w, b(Speed0), w, b(regV), w, b(ChangeDirection), w,
        b(regV), s2,
        // The value as an address.
        Step::message(5), b(Speed0), w, b(regV), w, b(ChangeDirection), w, b(value), w, b(Speed0), w, b(value), s2,
        // End with stop and go.
        Step::message(6), b(Stop), s1, Step::ctsOff(), b(Go), w, Step::ctsRestore(),
    };
}

} // namespace engine
