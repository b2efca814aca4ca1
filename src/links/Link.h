#pragma once
#include "links/LineSettings.h"
#include "links/PortRef.h"
#include "texts/Language.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

namespace engine {

// One open line to a central unit: a serial port or a USB adapter. Every
// operation reports whether it worked; errorText() says in plain words what
// failed last.
class Link
{
public:
    virtual ~Link() = default;

    // Opens the port the reference names (a serial port's path, an adapter's
    // serial number) with the settings and clears both buffers; the break is
    // not sent here. False (see errorText()) when it does not open.
    virtual bool openPort(const PortRef &port, const LineSettings &settings) = 0;
    // What had arrived before the last open cleared the line, handed out once.
    virtual QByteArray takeArrivedBeforeOpen() { return {}; }

    // Where a link reports what happens on its own, the one way the kernel
    // hears of it: bytes have arrived, or the line closed without being
    // asked (once each time): it went away (isLost() is then true), or its
    // device failed and the link closed it (isLost() stays false; the
    // reason says what failed).
    struct Events {
        std::function<void()> data;
        std::function<void(const QString &why)> lost;
    };
    void setEvents(Events events) { m_events = std::move(events); }

    virtual bool isOpen() const = 0;
    // Lets the line go (the port or adapter is closed); nothing when it is
    // not open.
    virtual void close() = 0;
    // The line went away while it was open (unplugged, peer closed).
    virtual bool isLost() const = 0;
    // Writes all bytes in one call; false when the line took fewer or failed.
    virtual bool write(const QByteArray &bytes) = 0;
    // Waits, letting events run, until everything written has left the line;
    // bounded by the bytes' time at the line's speed plus a few seconds.
    // False when the bound passes or the line fails.
    virtual bool drain() = 0;
    // Whether the line can report its CTS state (a pseudo-terminal cannot).
    virtual bool canReportClearToSend() const = 0;
    virtual bool clearToSend() = 0;
    // The line's own CTS flow-control setting, which a sequence may switch
    // off for a few bytes and restore.
    virtual bool ctsFlowControl() const = 0;
    virtual bool setCtsFlowControl(bool on) = 0;
    // Whether single bytes and whole frames wait for CTS before they go out.
    // On a serial port both follow its flow-control setting.
    virtual bool pacesBytes() const { return ctsFlowControl(); }
    virtual bool pacesFrames() const { return ctsFlowControl(); }
    // Runs after a frame went out (a link that reads replies only on demand
    // reads them here).
    virtual void afterFrame() {}
    virtual bool setBreak(bool on) = 0;
    // What has arrived and waits to be read.
    virtual QByteArray readAll() = 0;
    virtual QString errorText() const = 0;
    // Why the last open failed, as far as the system shows it, in the
    // language asked for; empty when not known (or the last open worked).
    // Put in words when asked, so the box says it in the language of the
    // moment it is built.
    virtual QString openFailureCause(texts::Language) const { return QString(); }

protected:
    void reportData()
    {
        if (m_events.data)
            m_events.data();
    }
    void reportLost(const QString &why)
    {
        if (m_events.lost)
            m_events.lost(why);
    }

private:
    Events m_events;
};

// The links a program works on, each serving the port-list rows of one kind
// (a kind without a link does not open).
struct LinkOfKind {
    PortRef::Kind kind;
    Link *link;
};
using Links = QList<LinkOfKind>;

} // namespace engine
