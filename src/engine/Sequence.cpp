#include "engine/Sequence.h"

#include "engine/Clock.h"
#include "engine/Host.h"
#include "links/Link.h"
#include "engine/Writers.h"
#include "texts/SequenceTexts.h"

#include <algorithm>

namespace engine {

namespace {

// Saves the line's CTS flow-control setting the first time a sequence
// switches it off, and puts it back when asked and on every way out.
class CtsSetting
{
public:
    explicit CtsSetting(Link &link)
        : m_link(link)
    {
    }
    ~CtsSetting()
    {
        // Also on a port that was lost: it keeps the setting for its next open.
        if (m_changed)
            m_link.setCtsFlowControl(m_saved);
    }
    CtsSetting(const CtsSetting &) = delete;
    CtsSetting &operator=(const CtsSetting &) = delete;

    bool off()
    {
        if (!m_haveSaved) {
            m_saved = m_link.ctsFlowControl();
            m_haveSaved = true;
        }
        m_changed = true;
        return m_link.setCtsFlowControl(false);
    }
    bool restore()
    {
        if (!m_haveSaved)
            return true;
        m_changed = false;
        return m_link.setCtsFlowControl(m_saved);
    }

private:
    Link &m_link;
    bool m_saved = false;
    bool m_haveSaved = false;
    bool m_changed = false;
};

// Switches programming mode on for its lifetime.
class ProgrammingMode
{
public:
    explicit ProgrammingMode(Host &host)
        : m_host(host)
    {
        m_host.ShowProgrammingMode(true);
    }
    ~ProgrammingMode() { m_host.ShowProgrammingMode(false); }
    ProgrammingMode(const ProgrammingMode &) = delete;
    ProgrammingMode &operator=(const ProgrammingMode &) = delete;

private:
    Host &m_host;
};

class Runner
{
public:
    Runner(Link &link, Host &host)
        : m_link(link)
        , m_host(host)
        , m_cts(link)
    {
    }

    Outcome run(const Sequence &steps) { return run(steps, false); }

    QString failure;
    // Every byte had gone out when the line went: the write is made.
    bool lostAfterLastWrite = false;
    // Every byte had gone out when a later step failed (not a loss): the
    // write is made; `failure` says what failed.
    bool failedAfterLastWrite = false;

private:
    // Whether a step writes to the line, itself or in one of its branches.
    static bool writes(const Step &step)
    {
        switch (step.kind) {
        case Step::Kind::Byte:
        case Step::Kind::TextLine:
        case Step::Kind::Frame:
            return true;
        case Step::Kind::IfFlag:
            return writesAny(step.then.begin(), step.then.end())
                || writesAny(step.otherwise.begin(), step.otherwise.end());
        default:
            return false;
        }
    }
    static bool writesAny(Sequence::const_iterator from, Sequence::const_iterator to)
    {
        return std::any_of(from, to, writes);
    }

    // `writesFollow`: a step after these steps (in an enclosing list) writes.
    Outcome run(const Sequence &steps, bool writesFollow)
    {
        for (auto it = steps.begin(); it != steps.end(); ++it) {
            m_writesFollow = writesFollow || writesAny(it + 1, steps.end());
            const Outcome o = it->kind == Step::Kind::IfFlag
                ? run(m_host.ReadFlag(it->flag) ? it->then : it->otherwise, m_writesFollow)
                : runStep(*it);
            if (o != Outcome::Done)
                return o;
            if (lostAfterLastWrite || failedAfterLastWrite)
                return Outcome::Done;
        }
        return Outcome::Done;
    }

    Outcome fail(const QString &why)
    {
        if (!m_writesFollow && m_wrote) {
            // After the last byte (each write drains, so every byte had left)
            // the write is made, whatever fails: the line that went in a wait,
            // or the CTS setting put back after the final byte.
            if (m_link.isLost()) {
                lostAfterLastWrite = true;
            } else {
                failedAfterLastWrite = true;
                failure = why;
            }
            return Outcome::Done;
        }
        return failWrite(why);
    }

    Outcome runStep(const Step &step)
    {
        QString why;
        switch (step.kind) {
        case Step::Kind::Message:
            m_host.DisplayInfoText(step.value);
            break;
        case Step::Kind::Question:
        case Step::Kind::Ask:
            m_answer = m_host.AskToContinue(step.text);
            if (step.kind == Step::Kind::Question && !m_answer)
                return Outcome::Cancelled;
            // The line can go while the question is open.
            if (!m_link.isOpen())
                return fail(m_link.errorText());
            break;
        case Step::Kind::EndIfCancelled:
            if (!m_answer)
                return Outcome::Cancelled;
            break;
        case Step::Kind::Byte:
            if (!WriteByte(m_link, step.value, &why))
                return failWrite(why);
            m_wrote = true;
            break;
        case Step::Kind::TextLine:
            if (!WriteASCIIline(m_link, step.bytes, &why))
                return failWrite(why);
            m_wrote = true;
            break;
        case Step::Kind::Frame:
            if (!WriteFastString(m_link, step.bytes, &why))
                return failWrite(why);
            m_wrote = true;
            break;
        case Step::Kind::Wait:
            if (!clock().waitTicks(step.value, [this] { return !m_link.isOpen(); }) || !m_link.isOpen())
                return fail(m_link.errorText());
            break;
        case Step::Kind::CtsOff:
            if (!m_cts.off())
                return fail(m_link.errorText());
            break;
        case Step::Kind::CtsRestore:
            if (!m_cts.restore())
                return fail(m_link.errorText());
            break;
        case Step::Kind::ClearReply:
            m_host.SetReplyText(QString());
            break;
        case Step::Kind::KeepReply:
            m_kept = m_host.ReplyText();
            break;
        case Step::Kind::ComposeReply:
            // Each reply is bound; so is what the two make together.
            m_host.SetReplyText((m_host.ReplyText() + QStringLiteral(" - ") + m_kept).left(step.value));
            break;
        case Step::Kind::IfFlag:
            break; // run() takes the branch
        }
        return Outcome::Done;
    }

    // A write step that failed did not make its bytes leave (and before the
    // last byte, nothing that fails leaves the write made).
    Outcome failWrite(const QString &why)
    {
        failure = m_link.isLost() ? texts::PortDisconnectedWords() : why;
        return Outcome::Failed;
    }

    Link &m_link;
    Host &m_host;
    CtsSetting m_cts;
    QString m_kept;
    bool m_answer = true;
    bool m_wrote = false;
    bool m_writesFollow = true;
};

} // namespace

Outcome RunSteps(Link &link, const Sequence &steps, Host &host, AfterRun *after)
{
    Runner runner(link, host);
    const Outcome outcome = runner.run(steps);
    if (after) {
        after->failure = runner.failure;
        after->lostAfterLastWrite = runner.lostAfterLastWrite;
        after->failedAfterLastWrite = runner.failedAfterLastWrite;
    }
    return outcome;
}

bool RunProgramming(Link &link, const Sequence &steps, Host &host)
{
    AfterRun after;
    Outcome outcome;
    {
        ProgrammingMode mode(host);
        outcome = RunSteps(link, steps, host, &after);
    }
    if (outcome == Outcome::Failed) {
        // The message area empties when the pointer leaves a control: the box
        // keeps the failure in view until the user has read it.
        const QString text = texts::WriteFailedText(after.failure);
        host.ShowFailure(text);
        host.ShowWarningBox(text);
    } else if (outcome == Outcome::Done && after.lostAfterLastWrite) {
        host.ShowFailure(texts::WriteSentThenLostText());
    } else if (outcome == Outcome::Done && after.failedAfterLastWrite) {
        host.ShowFailure(texts::WriteSentThenFailedText(after.failure));
    }
    return outcome == Outcome::Done;
}

} // namespace engine
