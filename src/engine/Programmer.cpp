#include "engine/Programmer.h"

#include "devices/CANMaster13.h"
#include "engine/Clock.h"
#include "engine/Host.h"
#include "engine/Sequence.h"
#include "engine/Waits.h"
#include "engine/Writers.h"
#include "links/Link.h"
#include "texts/EngineTexts.h"
#include "texts/SequenceTexts.h"

namespace engine {

Programmer::Programmer(Host &host, Links links, ProfileLookup profiles, QObject *parent)
    : QObject(parent)
    , m_host(host)
    , m_links(links)
    , m_profiles(profiles)
    , m_profile(&profiles(CentralUnit::Mrkl6021))
    , m_replies(m_profile->replyFraming())
{
    for (const LinkOfKind &l : m_links) {
        if (Link *link = l.link)
            link->setEvents({[this, link] { onData(link); }, [this](const QString &) { onLost(); }});
    }
    m_quiet.setSingleShot(true);
    connect(&m_quiet, &QTimer::timeout, this, &Programmer::onQuiet);
}

Programmer::~Programmer()
{
    for (const LinkOfKind &l : m_links) {
        if (l.link)
            l.link->setEvents({});
    }
}

void Programmer::setCentralUnit(const CentralUnitProfile &profile)
{
    if (profile.unit == m_profile->unit)
        return;
    m_profile = &profile;
    // What waited belongs to the other unit's way of framing replies.
    m_replies = profile.replyFraming();
    m_quiet.stop();
}

std::optional<LineBusy> Programmer::tryHold()
{
    if (LineBusy::held()) {
        m_host.Beep();
        return std::nullopt;
    }
    return std::optional<LineBusy>(std::in_place);
}

namespace {
// A port that did not open leaves no line for the direct commands (a
// refused setting or a failed break may have closed the one that was open),
// so they are disabled before the box names the port and says why.
bool couldNotOpen(Host &host, const PortRef &port, const QString &why)
{
    host.EnableDirectCommands(false);
    QString text = texts::CouldNotOpenPort(port.name);
    if (!why.isEmpty())
        text += QStringLiteral("\n\n") + why;
    host.ShowMessageBox(text);
    return false;
}

// The break pulse that initialises the interface: a tick sixth in break, a
// tick sixth idle.
bool breakPulse(Link &link)
{
    const auto gone = [&link] { return !link.isOpen(); };
    const bool pulsed = link.setBreak(true);
    clock().waitTicks(kWait150milisecondsTicks, gone);
    const bool cleared = link.isOpen() && link.setBreak(false);
    clock().waitTicks(kWait150milisecondsTicks, gone);
    return pulsed && cleared && link.isOpen();
}
} // namespace

Link *Programmer::linkOf(const PortRef &port) const
{
    if (port.kind == PortRef::Kind::None)
        return nullptr;
    for (const LinkOfKind &l : m_links) {
        if (l.kind == port.kind)
            return l.link;
    }
    return nullptr;
}

bool Programmer::open(const PortRef &port, const LineSettings &settings)
{
    Link *link = linkOf(port);
    if (!link) {
        m_host.EnableDirectCommands(false);
        return false;
    }
    // A row opens the port it was built for, never another in its place.
    if (port.kind == PortRef::Kind::Serial && port.path.isEmpty())
        return couldNotOpen(m_host, port, QString());
    if (!port.present)
        return couldNotOpen(m_host, port,
                            port.kind == PortRef::Kind::Usb ? texts::AdapterNoLongerConnected()
                                                            : texts::PortNoLongerAvailable());
    m_replies->clear();
    m_quiet.stop();
    if (!link->openPort(port, settings)) {
        // Why, in the language of this moment.
        QString why = link->errorText();
        const QString cause = link->openFailureCause(texts::LanguageOf(m_host.InterfaceLanguage()));
        if (!cause.isEmpty())
            why += QStringLiteral("\n\n") + cause;
        return couldNotOpen(m_host, port, why);
    }
    m_last = link;
    // Whatever had arrived before is shown now, whole or not, and the line
    // starts clean.
    deliver(link->takeArrivedBeforeOpen());
    onQuiet();
    if (settings.doBreak && !breakPulse(*link))
        return couldNotOpen(m_host, port,
                            link->isLost() ? texts::PortWasDisconnected() : link->errorText());
    m_host.EnableDirectCommands(true);
    return true;
}

std::optional<bool> Programmer::checkPort(const PortRef &port, const LineSettings &settings)
{
    std::optional<LineBusy> hold = tryHold();
    if (!hold)
        return std::nullopt;
    return open(port, settings);
}

Link *Programmer::workingLink()
{
    return m_last && m_last->isOpen() ? m_last : nullptr;
}

void Programmer::closeLinks()
{
    for (const LinkOfKind &l : m_links) {
        if (l.link)
            l.link->close();
    }
    m_last = nullptr;
    m_replies->clear();
    m_quiet.stop();
}

bool Programmer::writeRegister(const WriteRequest &r)
{
    std::optional<LineBusy> hold = tryHold();
    if (!hold)
        return false;
    const CentralUnitProfile &unit = m_profiles(r.unit);
    const std::optional<Sequence> steps = unit.sequence(r, m_frames);
    if (!steps) {
        m_host.Beep();
        return false;
    }
    if (!open(r.port, r.settings))
        return false;
    return RunProgramming(*linkOf(r.port), *steps, m_host);
}

void Programmer::directCommand(qint32 step, const std::function<QByteArray()> &bytesOf, bool frame)
{
    std::optional<LineBusy> hold = tryHold();
    if (!hold)
        return;
    Link *link = workingLink();
    if (!link) {
        m_host.Beep();
        return;
    }
    // Frames need the program's frame builder; without it nothing happens.
    if (frame && !m_frames)
        return;
    const QByteArray bytes = bytesOf();
    // Thirteen zero bytes are no command.
    if (bytes.isEmpty() || (frame && CANMaster13::IsZeroFrame(bytes))) {
        m_host.Beep();
        return;
    }
    m_host.DisplayInfoText(step);
    QString why;
    const bool sent = frame ? WriteFastString(*link, bytes, &why) : WriteByte(*link, quint8(bytes.at(0)), &why);
    if (!sent) {
        m_host.Beep();
        m_host.ShowFailure(texts::CommandNotSent(link->isLost() ? texts::PortDisconnectedWords() : why));
    }
}

void Programmer::stop()
{
    const CentralUnitProfile &unit = profile();
    directCommand(1, [&] { return unit.stopCommand(m_frames); }, unit.frameCommands);
}

void Programmer::go()
{
    const CentralUnitProfile &unit = profile();
    directCommand(3, [&] { return unit.goCommand(m_frames); }, unit.frameCommands);
}

// F0 and the protocols are frame commands; a unit without them is sent
// nothing.
void Programmer::sendF0(bool on, qint32 address, bool dcc)
{
    const CentralUnitProfile &unit = profile();
    directCommand(on ? 41 : 42, [&] { return unit.f0Command(m_frames, on, address, dcc); }, true);
}

void Programmer::sendProtocols(bool mm2, bool dcc, bool mfx)
{
    const CentralUnitProfile &unit = profile();
    directCommand(20, [&] { return unit.protocolsCommand(m_frames, mm2, dcc, mfx); }, true);
}

void Programmer::showReply(const QByteArray &reply)
{
    m_host.SetReplyText(m_replies->text(reply));
}

void Programmer::deliver(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    const QList<QByteArray> replies = m_replies->feed(bytes);
    // The field shows the newest whole reply of what came.
    if (!replies.isEmpty())
        showReply(replies.last());
    if (m_replies->hasPending())
        m_quiet.start(m_quietMs > 0 ? m_quietMs : m_replies->quietMs());
    else
        m_quiet.stop();
}

void Programmer::onQuiet()
{
    m_quiet.stop();
    // A text without its end mark, or a whole frame that was held back, is
    // shown once the line is quiet; a frame that stayed incomplete is
    // dropped, so that the next one starts clean and no half frame is ever
    // shown.
    const QByteArray shown = m_replies->replyWhenQuiet(m_replies->flush());
    if (!shown.isEmpty())
        showReply(shown);
}

void Programmer::onData(Link *link)
{
    const QByteArray bytes = link->readAll();
    if (!bytes.isEmpty())
        deliver(bytes);
}

void Programmer::onLost()
{
    m_replies->clear();
    m_quiet.stop();
    m_host.EnableDirectCommands(false);
}

} // namespace engine
