#pragma once
#include "engine/LineBusy.h"
#include "engine/LineSettings.h"
#include "engine/Replies.h"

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

// The central units, by row of the central-unit menu.
enum class CentralUnit { Mrkl6021 = 0, Intellibox = 1, CCSchnitte2 = 2 };

// A port as the port list names it.
struct PortRef {
    enum class Kind { None, Serial, Usb };
    Kind kind = Kind::None;
    QString name;  // as the list shows it
    QString path;  // a serial port's device; empty for USB
    QString serialNumber; // a USB adapter's serial number
    bool present = false; // still offered by the system
};

// One register write, as the Set command asks for it.
struct WriteRequest {
    CentralUnit unit = CentralUnit::Mrkl6021;
    PortRef port;
    LineSettings settings;
    qint32 regV = 0;
    qint32 value = 0;
    int language = 0;
    bool precheck = false;   // Intellibox: ask its special options first
    qint32 address = 0;      // CC-Schnitte-2: the loco address
    bool dcc = false;        // CC-Schnitte-2: the decoder is a DCC decoder
};

// Whether a write fits what the central unit can carry: register 1-255 and
// value 0-255 through the 6021 and the Intellibox (both travel as address
// bytes); register 1-1024, value 0-255 and an address inside its protocol's
// loc-id range through the CC-Schnitte-2.
bool InRange(const WriteRequest &request);

// The engine: owns the links, opens the port the window names, keeps two
// users off one line, runs the register writes and the direct commands, and
// hands the central unit's replies to the window.
class Programmer : public QObject
{
    Q_OBJECT
public:
    explicit Programmer(Host &host, QObject *parent = nullptr);
    ~Programmer() override;

    Serial1 &serial() { return *m_serial; }
    UsbLink &usb() { return *m_usb; }
    // The program's D2XX driver object (may be unset: no USB link then).
    void setUsbDriver(FTDId2xx *driver);
    // The frame builder of the CC-Schnitte-2 (the program's one; may be unset).
    void setFrameBuilder(CANMaster13 *builder) { m_frames = builder; }

    // The line-busy guard, or nothing (after a beep) when the line is busy.
    std::optional<LineBusy> tryHold();
    static bool busy() { return LineBusy::held(); }

    // Opens the port with the settings, clears it, sends the break pulse when
    // asked for, and enables the direct commands. A port that does not open
    // gets a message box naming it and saying why; false then.
    bool open(const PortRef &port, const LineSettings &settings);
    // The link opened last, while it is open; nullptr otherwise.
    Link *workingLink();

    // A register write from opening the port to the end; true only when the
    // whole sequence went out and every question was confirmed.
    bool writeRegister(const WriteRequest &request);

    // The direct commands, on the link opened last. Each beeps when it
    // cannot be sent.
    void stop();
    void go();
    void sendF0(bool on, qint32 address, bool dcc);
    void sendProtocols(bool mm2, bool dcc, bool mfx);

    // Bytes that came from the central unit: shown in the reply area once a
    // whole reply is there (or the line has been quiet for a moment).
    void deliver(const QByteArray &bytes);
    // Shows one reply at once.
    void showReply(const QByteArray &reply, bool asFrame);

private:
    void onSerialData();
    void onUsbData();
    void onLost();
    bool openSerial(const PortRef &port, const LineSettings &settings);
    bool openUsb(const PortRef &port, const LineSettings &settings);
    Link *linkOf(const PortRef &port);
    void onQuiet();
    void directCommand(qint32 step, const std::function<QByteArray()> &bytesOf, bool frame);

    Host &m_host;
    Serial1 *m_serial;
    UsbLink *m_usb;
    Link *m_last = nullptr;
    CANMaster13 *m_frames = nullptr;
    ReplyGatherer m_gatherer;
    QTimer m_quiet;
};

} // namespace engine
