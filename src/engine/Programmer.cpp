#include "engine/Programmer.h"

#include "devices/CANMaster13.h"
#include "engine/Clock.h"
#include "engine/Host.h"
#include "engine/Sequence.h"
#include "engine/Sequence6021.h"
#include "engine/SequenceCCSchnitte2.h"
#include "engine/SequenceIntellibox.h"
#include "engine/Serial1.h"
#include "engine/UsbLink.h"
#include "engine/Waits.h"
#include "engine/Writers.h"
#include "texts/ShellTexts.h"

namespace engine {

namespace {
bool addressFits(qint32 address, bool dcc)
{
    const qint32 locId = LocIdOf(address, dcc);
    return dcc ? CANMaster13::IsDccLocId(locId) : CANMaster13::IsMotorolaLocId(locId);
}
} // namespace

bool InRange(const WriteRequest &r)
{
    switch (r.unit) {
    case CentralUnit::Mrkl6021:
    case CentralUnit::Intellibox:
        return InRange6021(r.regV, r.value);
    case CentralUnit::CCSchnitte2:
        return r.regV >= 1 && r.regV <= 1024 && r.value >= 0 && r.value <= 255 && addressFits(r.address, r.dcc);
    }
    return false;
}

Programmer::Programmer(Host &host, QObject *parent)
    : QObject(parent)
    , m_host(host)
    , m_serial(new Serial1(this))
    , m_usb(new UsbLink(this))
{
    m_serial->setObjectName(QStringLiteral("Serial1"));
    connect(m_serial, &Serial1::dataAvailable, this, &Programmer::onSerialData);
    connect(m_serial, &Serial1::lost, this, &Programmer::onLost);
    connect(m_usb, &UsbLink::dataAvailable, this, &Programmer::onUsbData);
    connect(m_usb, &UsbLink::lost, this, &Programmer::onLost);
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(kReplyQuietMs);
    connect(&m_quiet, &QTimer::timeout, this, &Programmer::onQuiet);
}

Programmer::~Programmer() = default;

void Programmer::setUsbDriver(FTDId2xx *driver)
{
    m_usb->setDriver(driver);
}

std::optional<LineBusy> Programmer::tryHold()
{
    if (LineBusy::held()) {
        m_host.Beep();
        return std::nullopt;
    }
    return std::optional<LineBusy>(std::in_place);
}

bool Programmer::open(const PortRef &port, const LineSettings &settings)
{
    switch (port.kind) {
    case PortRef::Kind::Serial:
        return openSerial(port, settings);
    case PortRef::Kind::Usb:
        return openUsb(port, settings);
    case PortRef::Kind::None:
        break;
    }
    return false;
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

bool Programmer::openSerial(const PortRef &port, const LineSettings &settings)
{
    // A row opens the port it was built for, never another in its place.
    if (port.path.isEmpty())
        return couldNotOpen(m_host, port, QString());
    if (!port.present)
        return couldNotOpen(m_host, port, QStringLiteral("The port is no longer available."));
    m_gatherer.clear();
    m_quiet.stop();
    if (!m_serial->open(port.path, settings))
        return couldNotOpen(m_host, port, m_serial->errorText());
    m_last = m_serial;
    // Whatever had arrived before is shown now, whole or not, and the line
    // starts clean.
    deliver(m_serial->takeArrivedBeforeClearing());
    onQuiet();
    if (settings.doBreak && !breakPulse(*m_serial))
        return couldNotOpen(m_host, port,
                            m_serial->isLost() ? QStringLiteral("The port was disconnected.") : m_serial->errorText());
    m_host.EnableDirectCommands(true);
    return true;
}

bool Programmer::openUsb(const PortRef &port, const LineSettings &settings)
{
    if (!m_usb->driver())
        return false;
    if (!port.present)
        return couldNotOpen(m_host, port, QStringLiteral("The adapter is no longer connected."));
    m_gatherer.clear();
    m_quiet.stop();
    if (!m_usb->open(port.serialNumber, settings))
        return couldNotOpen(m_host, port, m_usb->errorText());
    m_last = m_usb;
    if (settings.doBreak && !breakPulse(*m_usb))
        return couldNotOpen(m_host, port, m_usb->errorText());
    m_host.EnableDirectCommands(true);
    return true;
}

Link *Programmer::linkOf(const PortRef &port)
{
    return port.kind == PortRef::Kind::Usb ? static_cast<Link *>(m_usb) : static_cast<Link *>(m_serial);
}

Link *Programmer::workingLink()
{
    return m_last && m_last->isOpen() ? m_last : nullptr;
}

bool Programmer::writeRegister(const WriteRequest &r)
{
    if (!InRange(r)) {
        m_host.Beep();
        return false;
    }
    Sequence steps;
    switch (r.unit) {
    case CentralUnit::Mrkl6021:
        steps = Sequence6021(r.regV, r.value, texts::ResetQuestion6021(r.language));
        break;
    case CentralUnit::Intellibox:
        steps = SequenceIntellibox(r.regV, r.value, r.precheck,
                                   {texts::IntelliboxQuestion(r.language, 13), texts::IntelliboxQuestion(r.language, 14),
                                    texts::IntelliboxQuestion(r.language, 15)});
        break;
    case CentralUnit::CCSchnitte2: {
        if (!m_frames)
            return false;
        const QByteArray go = m_frames->Freigabe();
        const QByteArray value = m_frames->SetCVsingle(LocIdOf(r.address, r.dcc), r.regV, r.value);
        // Thirteen zero bytes are no command: send nothing.
        if (CANMaster13::IsZeroFrame(go) || CANMaster13::IsZeroFrame(value)) {
            m_host.Beep();
            return false;
        }
        steps = SequenceCCSchnitte2(go, value, texts::CCSchnitte2Question(r.language));
        break;
    }
    }
    if (!open(r.port, r.settings))
        return false;
    return RunProgramming(*linkOf(r.port), steps, m_host);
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
    if (m_host.IsCCSchnitte2())
        directCommand(1, [this] { return m_frames->Nothalt(); }, true);
    else
        directCommand(1, [] { return QByteArray(1, char(Command6051::Stop)); }, false);
}

void Programmer::go()
{
    if (m_host.IsCCSchnitte2())
        directCommand(3, [this] { return m_frames->Freigabe(); }, true);
    else
        directCommand(3, [] { return QByteArray(1, char(Command6051::Go)); }, false);
}

void Programmer::sendF0(bool on, qint32 address, bool dcc)
{
    // F0 and the protocols are commands of the CC-Schnitte-2 only; another
    // central unit is sent nothing.
    const bool ccs2 = m_host.IsCCSchnitte2();
    directCommand(on ? 41 : 42, [&] {
        if (!ccs2 || !addressFits(address, dcc))
            return QByteArray();
        return m_frames->FunktionsBefehl(LocIdOf(address, dcc), 0, on);
    }, true);
}

void Programmer::sendProtocols(bool mm2, bool dcc, bool mfx)
{
    const bool ccs2 = m_host.IsCCSchnitte2();
    directCommand(20, [&] { return ccs2 ? m_frames->GleisProtokollFreischalten(mm2, dcc, mfx) : QByteArray(); }, true);
}

void Programmer::showReply(const QByteArray &reply, bool asFrame)
{
    m_host.SetReplyText(asFrame ? CS2FrameHexText(reply) : IntelliboxReplyText(reply));
}

void Programmer::deliver(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    const bool frames = m_host.IsCCSchnitte2();
    const QList<QByteArray> replies =
        m_gatherer.feed(bytes, frames ? ReplyGatherer::Kind::Frame13 : ReplyGatherer::Kind::TextUntilEndMark);
    for (const QByteArray &reply : replies)
        showReply(reply, frames);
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
    if (!rest.isEmpty() && !m_host.IsCCSchnitte2())
        showReply(rest, false);
}

void Programmer::onSerialData()
{
    const QByteArray bytes = m_serial->readAll();
    if (!bytes.isEmpty())
        deliver(bytes);
}

void Programmer::onUsbData()
{
    deliver(m_usb->readAll());
}

void Programmer::onLost()
{
    m_gatherer.clear();
    m_quiet.stop();
    m_host.EnableDirectCommands(false);
}

} // namespace engine
