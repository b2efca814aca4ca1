#pragma once
#include <QList>
#include <QString>

namespace engine {

class Host;
class Link;

// One step of a programming sequence.
struct Step {
    enum class Kind {
        Message,    // show step message `value`
        Question,   // ask `text`; Cancel ends the sequence
        Byte,       // write byte `value`
        Wait,       // wait `value` ticks
        CtsOff,     // switch the line's CTS flow control off (saving it first)
        CtsRestore, // set it back to the saved value
    };
    Kind kind;
    qint32 value = 0;
    QString text;

    static Step message(qint32 code) { return {Kind::Message, code, {}}; }
    static Step question(const QString &text) { return {Kind::Question, 0, text}; }
    static Step byte(qint32 b) { return {Kind::Byte, b, {}}; }
    static Step wait(qint32 ticks) { return {Kind::Wait, ticks, {}}; }
    static Step ctsOff() { return {Kind::CtsOff, 0, {}}; }
    static Step ctsRestore() { return {Kind::CtsRestore, 0, {}}; }

    bool operator==(const Step &o) const { return kind == o.kind && value == o.value && text == o.text; }
};
using Sequence = QList<Step>;

enum class Outcome { Done, Cancelled, Failed };

// Runs the steps in order on an open link. A step that fails ends the run:
// the CTS setting is put back and the failure comes back in *failure.
Outcome RunSteps(Link &link, const Sequence &steps, Host &host, QString *failure);

// A whole register write: programming mode on, the steps, programming mode
// off; a failure is then shown with the note that nothing more was sent.
// True only when every step went out.
bool RunProgramming(Link &link, const Sequence &steps, Host &host);

} // namespace engine
