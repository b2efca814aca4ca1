#include "engine/Programmer.h"

#include "devices/CANMaster13.h"
#include "engine/Clock.h"
#include "engine/Host.h"
#include "engine/Sequence.h"
#include "units/Sequence6021.h"
#include "units/CS2Frame.h"
#include "links/Serial1.h"
#include "links/UsbLink.h"
#include "engine/Waits.h"
#include "engine/Writers.h"

namespace engine {

Programmer::Programmer(Host &host, Links links, QObject *parent)
    : QObject(parent)
    , m_host(host)
    , m_links(links)
{
    for (Link *link : {m_links.serial, m_links.usb}) {
        if (link)
            link->setEvents({[this, link] { onData(link); }, [this](const QString &) { onLost(); }});
    }
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(kReplyQuietMs);
    connect(&m_quiet, &QTimer::timeout, this, &Programmer::onQuiet);
}

Programmer::~Programmer()
{
    for (Link *link : {m_links.serial, m_links.usb}) {
        if (link)
            link->setEvents({});
    }
}

Programmer *Programmer::withSystemLinks(Host &host, FTDId2xx *driver, QObject *parent)
{
    auto *serial = new Serial1;
    serial->setObjectName(QStringLiteral("Serial1"));
    UsbLink *usb = nullptr;
    if (driver) {
        usb = new UsbLink;
        usb->setDriver(driver);
    }
    auto *programmer = new Programmer(host, {serial, usb}, parent);
    serial->setParent(programmer);
    if (usb)
        usb->setParent(programmer);
    programmer->m_systemSerial = serial;
    programmer->m_systemUsb = usb;
    return programmer;
}

void Programmer::setCentralUnit(CentralUnit unit)
{
    if (unit == m_unit)
        return;
    m_unit = unit;
    // What waited belongs to the other unit's way of framing replies.
    m_gatherer.clear();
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
// The box names the port, then says why it did not open.
bool couldNotOpen(Host &host, const PortRef &port, const QString &why)
{
    QString text = QStringLiteral("Could not open ") + port.name;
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
    switch (port.kind) {
    case PortRef::Kind::Serial:
        return m_links.serial;
    case PortRef::Kind::Usb:
        return m_links.usb;
    case PortRef::Kind::None:
        break;
    }
    return nullptr;
}

bool Programmer::open(const PortRef &port, const LineSettings &settings)
{
    Link *link = linkOf(port);
    if (!link)
        return false;
    // A row opens the port it was built for, never another in its place.
    if (port.kind == PortRef::Kind::Serial && port.path.isEmpty())
        return couldNotOpen(m_host, port, QString());
    if (!port.present)
        return couldNotOpen(m_host, port,
                            port.kind == PortRef::Kind::Usb ? QStringLiteral("The adapter is no longer connected.")
                                                            : QStringLiteral("The port is no longer available."));
    m_gatherer.clear();
    m_quiet.stop();
    if (!link->openPort(port, settings))
        return couldNotOpen(m_host, port, link->errorText());
    m_last = link;
    // Whatever had arrived before is shown now, whole or not, and the line
    // starts clean.
    deliver(link->takeArrivedBeforeOpen());
    onQuiet();
    if (settings.doBreak && !breakPulse(*link))
        return couldNotOpen(m_host, port,
                            link->isLost() ? QStringLiteral("The port was disconnected.") : link->errorText());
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

bool Programmer::writeRegister(const WriteRequest &r)
{
    std::optional<LineBusy> hold = tryHold();
    if (!hold)
        return false;
    const std::optional<Sequence> steps = ProfileOf(r.unit).sequence(r, m_frames);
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
        m_host.ShowFailure(QStringLiteral("The command was not sent: %1")
                               .arg(link->isLost() ? QStringLiteral("the port was disconnected.") : why));
    }
}

void Programmer::stop()
{
    if (profile().frameCommands)
        directCommand(1, [this] { return m_frames->Nothalt(); }, true);
    else
        directCommand(1, [] { return QByteArray(1, char(Command6051::Stop)); }, false);
}

void Programmer::go()
{
    if (profile().frameCommands)
        directCommand(3, [this] { return m_frames->Freigabe(); }, true);
    else
        directCommand(3, [] { return QByteArray(1, char(Command6051::Go)); }, false);
}

void Programmer::sendF0(bool on, qint32 address, bool dcc)
{
    // F0 and the protocols are frame commands; a unit without them is sent
    // nothing.
    const bool frames = profile().frameCommands;
    directCommand(on ? 41 : 42, [&] {
        if (!frames || !AddressFits(address, dcc))
            return QByteArray();
        return m_frames->FunktionsBefehl(LocIdOf(address, dcc), 0, on);
    }, true);
}

void Programmer::sendProtocols(bool mm2, bool dcc, bool mfx)
{
    const bool frames = profile().frameCommands;
    directCommand(20, [&] { return frames ? m_frames->GleisProtokollFreischalten(mm2, dcc, mfx) : QByteArray(); },
                  true);
}

void Programmer::showReply(const QByteArray &reply, bool asFrame)
{
    m_host.SetReplyText(asFrame ? CS2FrameHexText(reply) : IntelliboxReplyText(reply));
}

void Programmer::deliver(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    const bool frames = profile().framedReplies;
    const QList<QByteArray> replies =
        m_gatherer.feed(bytes, frames ? ReplyGatherer::Kind::Frame13 : ReplyGatherer::Kind::TextUntilEndMark);
    // The field shows the newest whole reply of what came.
    if (!replies.isEmpty())
        showReply(replies.last(), frames);
    if (m_gatherer.hasPending())
        m_quiet.start();
    else
        m_quiet.stop();
}

void Programmer::onQuiet()
{
    m_quiet.stop();
    const QByteArray rest = m_gatherer.flush();
    // A text without its end mark is shown once the line is quiet; a frame
    // that stayed incomplete is dropped, so that the next one starts clean
    // and no half frame is ever shown.
    if (!rest.isEmpty() && !profile().framedReplies)
        showReply(rest, false);
}

void Programmer::onData(Link *link)
{
    const QByteArray bytes = link->readAll();
    if (!bytes.isEmpty())
        deliver(bytes);
}

void Programmer::onLost()
{
    m_gatherer.clear();
    m_quiet.stop();
    m_host.EnableDirectCommands(false);
}

} // namespace engine
