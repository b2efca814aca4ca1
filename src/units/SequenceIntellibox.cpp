#include "units/SequenceIntellibox.h"

#include "units/Replies.h"
#include "units/Sequence6021.h"
#include "engine/Waits.h"

namespace engine {

Sequence SequenceIntellibox(qint32 regV, qint32 value, bool precheck, const IntelliboxQuestions &questions)
{
    using namespace Command6051;
    using namespace IBCommand;
    const Step w = Step::wait(kWait150milisecondsTicks);
    const Step s1 = Step::wait(60);
    const Step s3 = Step::wait(180);
    const Step s10 = Step::wait(600);
    auto b = [](qint32 v) { return Step::byte(v); };
    auto line = [](const QByteArray &text) { return Step::textLine(text); };

    Sequence steps {Step::clearReply()};
    if (precheck) {
        // Each answer arrives in the reply area during its wait; the area
        // ends up showing the answer about 25, then the one about 907.
        steps.insert(steps.end(), {line(QuerySpecialOption907), s3, Step::keepReply(), line(QuerySpecialOption25), s3,
                                   Step::composeReply(kMaxTextReply)});
    }
    steps.insert(steps.end(), {
        // Cold start.
        Step::message(10), line(ColdStart), s10,
        // Special options 907 = 1 and 25 = 0: by command, or by hand.
        Step::ifFlag(Flag::OverrideSpecialOptions,
                     {Step::message(11), line(OverrideSpecialOption907), s1, Step::message(12),
                      line(OverrideSpecialOption25), s1},
                     {Step::message(13), Step::question(questions.setSpecialOptions)}),
        Step::message(14), Step::question(questions.locoProtocol),
        Step::message(15), Step::question(questions.programmingTrack),
        // Turn the decoder on address 80 on the programming track.
        Step::message(16), line(ProgrammingTrackOn), s1,
        Step::message(2), b(Speed0), w, b(ProgrammingAddress), w, b(ChangeDirection), w, b(ProgrammingAddress), s1,
        Step::message(18), line(ProgrammingTrackOff), s1,
    });
    // The register number and the value as addresses, stop and go, as on the
    // 6021; then the programming track on again.
    const Sequence registerAndValue = RegisterAndValue6051(regV, value);
    steps.insert(steps.end(), registerAndValue.begin(), registerAndValue.end());
    steps.insert(steps.end(), {Step::message(16), line(ProgrammingTrackOn), w});
    return steps;
}

} // namespace engine
