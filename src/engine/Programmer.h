#pragma once
#include "engine/CentralUnitProfile.h"
#include "engine/LineBusy.h"
#include "engine/ReplyFraming.h"
#include "engine/WriteRequest.h"
#include "links/Link.h"
#include "links/LineSettings.h"
#include "links/PortRef.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

class CANMaster13;

namespace engine {

class Host;

// The engine: opens the port the window names on the link that serves it,
// keeps two users off one line, runs the register writes and the direct
// commands of the chosen central unit, and hands the central unit's replies
// to the window.
class Programmer : public QObject
{
    Q_OBJECT
public:
    // The links a programmer works on, one per kind of port row (a kind
    // without a link does not open).
    using Links = engine::Links;
    // Where the profile of a central unit is found (the profile table).
    using ProfileLookup = const CentralUnitProfile &(*)(CentralUnit unit);
    // The programmer does not own its links; they outlive it. It starts with
    // the first central unit's profile chosen.
    Programmer(Host &host, Links links, ProfileLookup profiles, QObject *parent = nullptr);
    ~Programmer() override;

    // The frame builder of the CC-Schnitte-2 (the program's one; may be unset).
    void setFrameBuilder(CANMaster13 *builder) { m_frames = builder; }

    // The central unit the direct commands and the replies are for.
    void setCentralUnit(const CentralUnitProfile &profile);
    CentralUnit centralUnit() const { return m_profile->unit; }
    const CentralUnitProfile &profile() const { return *m_profile; }

    // The line-busy guard, or nothing (after a beep) when the line is busy.
    std::optional<LineBusy> tryHold();
    static bool busy() { return LineBusy::held(); }

    // Opens the port with the settings, clears it, sends the break pulse when
    // asked for, and enables the direct commands. A port that does not open
    // disables them and gets a message box naming it and saying why; false
    // then. Takes no guard: the callers below hold it.
    bool open(const PortRef &port, const LineSettings &settings);
    // The port check: open() under the guard. Nothing (after a beep) when the
    // line is busy.
    std::optional<bool> checkPort(const PortRef &port, const LineSettings &settings);
    // The link opened last, while it is open; nullptr otherwise.
    Link *workingLink();
    // Lets every line go (their window closes): each link closes its port
    // or adapter, and the direct commands have nothing left to send on.
    void closeLinks();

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
    // How long the line must be quiet before an incomplete reply is handled,
    // in place of the central unit's own time (tests shorten it); 0 for the
    // unit's own.
    void setQuietInterval(int ms) { m_quietMs = ms; }

private:
    void onData(Link *link);
    void onLost();
    Link *linkOf(const PortRef &port) const;
    void onQuiet();
    void showReply(const QByteArray &reply);
    void directCommand(qint32 step, const std::function<QByteArray()> &bytesOf, bool frame);

    Host &m_host;
    Links m_links;
    ProfileLookup m_profiles;
    Link *m_last = nullptr;
    CANMaster13 *m_frames = nullptr;
    const CentralUnitProfile *m_profile;
    std::unique_ptr<ReplyFraming> m_replies;
    QTimer m_quiet;
    int m_quietMs = 0;
};

} // namespace engine
