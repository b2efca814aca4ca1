#include "engine/Sequence.h"

#include "engine/Clock.h"
#include "engine/Host.h"
#include "engine/Link.h"
#include "engine/Writers.h"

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

    Outcome run(const Sequence &steps)
    {
        for (const Step &step : steps) {
            const Outcome o = runStep(step);
            if (o != Outcome::Done)
                return o;
        }
        return Outcome::Done;
    }

    QString failure;

private:
    Outcome fail(const QString &why)
    {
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
                return fail(why);
            break;
        case Step::Kind::TextLine:
            if (!WriteASCIIline(m_link, step.bytes, &why))
                return fail(why);
            break;
        case Step::Kind::Frame:
            if (!WriteFastString(m_link, step.bytes, &why))
                return fail(why);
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
            return run(m_host.ReadFlag(step.flag) ? step.then : step.otherwise);
        }
        return Outcome::Done;
    }

    Link &m_link;
    Host &m_host;
    CtsSetting m_cts;
    QString m_kept;
    bool m_answer = true;
};

} // namespace

QString FailureText(const QString &why)
{
    return QStringLiteral("The write failed: %1 Nothing more was sent.")
        .arg(why.isEmpty() ? QStringLiteral("the port stopped working.") : why);
}

Outcome RunSteps(Link &link, const Sequence &steps, Host &host, QString *failure)
{
    Runner runner(link, host);
    const Outcome outcome = runner.run(steps);
    if (failure)
        *failure = runner.failure;
    return outcome;
}

bool RunProgramming(Link &link, const Sequence &steps, Host &host)
{
    QString failure;
    Outcome outcome;
    {
        ProgrammingMode mode(host);
        outcome = RunSteps(link, steps, host, &failure);
    }
    if (outcome == Outcome::Failed)
        host.ShowFailure(FailureText(failure));
    return outcome == Outcome::Done;
}

} // namespace engine
