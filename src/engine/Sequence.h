#pragma once
#include "engine/Host.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace engine {

class Link;

// One step of a programming sequence.
struct Step {
    enum class Kind {
        Message,      // show step message `value`
        Question,     // ask `text`; Cancel ends the sequence
        Ask,          // ask `text` and keep the answer; the sequence goes on
        EndIfCancelled, // end the sequence when the kept answer was Cancel
        Byte,         // write byte `value`
        TextLine,     // write the Intellibox text line `bytes`, character by character, then CR
        Frame,        // write the frame `bytes` in one piece
        Wait,         // wait `value` ticks
        CtsOff,       // switch the line's CTS flow control off (saving it first)
        CtsRestore,   // set it back to the saved value
        ClearReply,   // empty the reply area
        KeepReply,    // remember what the reply area shows now
        ComposeReply, // the reply area becomes: what it shows now, " - ", what was kept,
                      // cut to `value` characters
        IfFlag,       // run `then` when check box `flag` is ticked now, else `otherwise`
    };
    Kind kind = Kind::Message;
    qint32 value = 0;
    QString text;
    QByteArray bytes;
    Flag flag = Flag::OverrideSpecialOptions;
    std::vector<Step> then;
    std::vector<Step> otherwise;

    static Step make(Kind kind, qint32 value = 0, const QString &text = {}, const QByteArray &bytes = {})
    {
        Step s;
        s.kind = kind;
        s.value = value;
        s.text = text;
        s.bytes = bytes;
        return s;
    }
    static Step message(qint32 code) { return make(Kind::Message, code); }
    static Step question(const QString &text) { return make(Kind::Question, 0, text); }
    static Step ask(const QString &text) { return make(Kind::Ask, 0, text); }
    static Step endIfCancelled() { return make(Kind::EndIfCancelled); }
    static Step byte(qint32 b) { return make(Kind::Byte, b); }
    static Step textLine(const QByteArray &line) { return make(Kind::TextLine, 0, {}, line); }
    static Step frame(const QByteArray &frame) { return make(Kind::Frame, 0, {}, frame); }
    static Step wait(qint32 ticks) { return make(Kind::Wait, ticks); }
    static Step ctsOff() { return make(Kind::CtsOff); }
    static Step ctsRestore() { return make(Kind::CtsRestore); }
    static Step clearReply() { return make(Kind::ClearReply); }
    static Step keepReply() { return make(Kind::KeepReply); }
    static Step composeReply(qint32 longest) { return make(Kind::ComposeReply, longest); }
    static Step ifFlag(Flag f, std::vector<Step> whenTicked, std::vector<Step> whenNot)
    {
        Step s = make(Kind::IfFlag);
        s.flag = f;
        s.then = std::move(whenTicked);
        s.otherwise = std::move(whenNot);
        return s;
    }

    bool operator==(const Step &o) const = default;
};
using Sequence = std::vector<Step>;

enum class Outcome { Done, Cancelled, Failed };

// How a run ended beyond its outcome.
struct AfterRun {
    // Why a step failed: the run's failure, or what failed after the last
    // byte when failedAfterLastWrite is set.
    QString failure;
    // The line went after the last byte (in a wait that follows it).
    bool lostAfterLastWrite = false;
    // A later step failed after the last byte, the line still there (the
    // CTS setting put back after the final byte).
    bool failedAfterLastWrite = false;
};

// Runs the steps in order on an open link. A step that fails ends the run;
// the CTS setting is put back on every way out. Once every byte has gone
// out, a step that fails ends the run as done (see AfterRun).
Outcome RunSteps(Link &link, const Sequence &steps, Host &host, AfterRun *after = nullptr);

// A whole register write: programming mode on, the steps, programming mode
// off; a failure is then shown, in the message area and in a warning box,
// with the note that nothing more was sent. True when every byte went out:
// a line lost or a step failed after the last byte is said in the message
// area, and the write counts as made.
bool RunProgramming(Link &link, const Sequence &steps, Host &host);

} // namespace engine
