#include "engine/Sequence.h"

#include "engine/Clock.h"
#include "engine/Host.h"
#include "links/Link.h"
#include "engine/Writers.h"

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
            if (lostAfterLastWrite)
                return Outcome::Done;
        }
        return Outcome::Done;
    }

    Outcome fail(const QString &why)
    {
        if (m_link.isLost() && !m_writesFollow && m_wrote) {
            // The line went in a wait after the last byte: every byte had
            // left (each write drains), so the write is made.
            lostAfterLastWrite = true;
            return Outcome::Done;
        }
        failure = m_link.isLost() ? LostText() : why;
        return Outcome::Failed;
    }
    static QString LostText() { return QStringLiteral("the port was disconnected."); }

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
            m_host.SetReplyText(m_host.ReplyText() + QStringLiteral(" - ") + m_kept);
            break;
        case Step::Kind::IfFlag:
            break; // run() takes the branch
        }
        return Outcome::Done;
    }

    // A write step that failed did not make its bytes leave.
    Outcome failWrite(const QString &why)
    {
        failure = m_link.isLost() ? LostText() : why;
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

QString FailureText(const QString &why)
{
    return QStringLiteral("The write failed: %1 Nothing more was sent.")
        .arg(why.isEmpty() ? QStringLiteral("the port stopped working.") : why);
}

QString LostAfterWriteText()
{
    return QStringLiteral("The write was sent: every byte had left when the port was disconnected after it.");
}

Outcome RunSteps(Link &link, const Sequence &steps, Host &host, QString *failure, bool *lostAfterLastWrite)
{
    Runner runner(link, host);
    const Outcome outcome = runner.run(steps);
    if (failure)
        *failure = runner.failure;
    if (lostAfterLastWrite)
        *lostAfterLastWrite = runner.lostAfterLastWrite;
    return outcome;
}

bool RunProgramming(Link &link, const Sequence &steps, Host &host)
{
    QString failure;
    bool lostAfterLastWrite = false;
    Outcome outcome;
    {
        ProgrammingMode mode(host);
        outcome = RunSteps(link, steps, host, &failure, &lostAfterLastWrite);
    }
    if (outcome == Outcome::Failed) {
        // The message area empties when the pointer leaves a control: the box
        // keeps the failure in view until the user has read it.
        const QString text = FailureText(failure);
        host.ShowFailure(text);
        host.ShowMessageBox(text);
    } else if (outcome == Outcome::Done && lostAfterLastWrite) {
        host.ShowFailure(LostAfterWriteText());
    }
    return outcome == Outcome::Done;
}

} // namespace engine
