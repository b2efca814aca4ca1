#pragma once
#include "engine/WriteRequest.h"
#include "units/CentralUnits.h"
#include "engine/LineBusy.h"
#include "links/LineSettings.h"
#include "links/PortRef.h"
#include "units/Replies.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>

class CANMaster13;
class FTDId2xx;

namespace engine {

class Host;
class Link;
class Serial1;
class UsbLink;

// The engine: opens the port the window names on the link that serves it,
// keeps two users off one line, runs the register writes and the direct
// commands of the chosen central unit, and hands the central unit's replies
// to the window.
class Programmer : public QObject
{
    Q_OBJECT
public:
    // The links a programmer works on: one for serial ports, one for USB
    // adapters (either may be missing; its ports then do not open).
    struct Links {
        Link *serial = nullptr;
        Link *usb = nullptr;
    };
    Programmer(Host &host, Links links, QObject *parent = nullptr);
    ~Programmer() override;

    // A programmer on the system's serial ports and, with a D2XX driver, its
    // USB adapters; the links are its children.
    static Programmer *withSystemLinks(Host &host, FTDId2xx *driver, QObject *parent);
    // The system links, when built by withSystemLinks (nullptr otherwise).
    Serial1 *serialPort() const { return m_systemSerial; }
    UsbLink *usbLink() const { return m_systemUsb; }

    // The frame builder of the CC-Schnitte-2 (the program's one; may be unset).
    void setFrameBuilder(CANMaster13 *builder) { m_frames = builder; }

    // The central unit the direct commands and the replies are for.
    void setCentralUnit(CentralUnit unit);
    CentralUnit centralUnit() const { return m_unit; }
    const CentralUnitProfile &profile() const { return ProfileOf(m_unit); }

    // The line-busy guard, or nothing (after a beep) when the line is busy.
    std::optional<LineBusy> tryHold();
    static bool busy() { return LineBusy::held(); }

    // Opens the port with the settings, clears it, sends the break pulse when
    // asked for, and enables the direct commands. A port that does not open
    // gets a message box naming it and saying why; false then. Takes no
    // guard: the callers below hold it.
    bool open(const PortRef &port, const LineSettings &settings);
    // The port check: open() under the guard. Nothing (after a beep) when the
    // line is busy.
    std::optional<bool> checkPort(const PortRef &port, const LineSettings &settings);
    // The link opened last, while it is open; nullptr otherwise.
    Link *workingLink();

    // A register write from opening the port to the end, under the guard;
    // true only when the whole sequence went out and every question was
    // confirmed. The request has been checked against its unit's ranges
    // when it was built (BuildSet, BuildWrite).
    bool writeRegister(const WriteRequest &request);

    // The direct commands of the chosen central unit, on the link opened
    // last, under the guard. Each beeps when it cannot be sent.
    void stop();
    void go();
    void sendF0(bool on, qint32 address, bool dcc);
    void sendProtocols(bool mm2, bool dcc, bool mfx);

    // Bytes that came from the central unit: shown in the reply area once a
    // whole reply is there (or the line has been quiet for a moment).
    void deliver(const QByteArray &bytes);
    // Shows one reply at once.
    void showReply(const QByteArray &reply, bool asFrame);
    // How long the line must be quiet before an incomplete reply is handled
    // (tests shorten it).
    void setQuietInterval(int ms) { m_quiet.setInterval(ms); }

private:
    void onData(Link *link);
    void onLost();
    Link *linkOf(const PortRef &port) const;
    void onQuiet();
    void directCommand(qint32 step, const std::function<QByteArray()> &bytesOf, bool frame);

    Host &m_host;
    Links m_links;
    Serial1 *m_systemSerial = nullptr;
    UsbLink *m_systemUsb = nullptr;
    Link *m_last = nullptr;
    CANMaster13 *m_frames = nullptr;
    CentralUnit m_unit = CentralUnit::Mrkl6021;
    ReplyGatherer m_gatherer;
    QTimer m_quiet;
};

} // namespace engine
