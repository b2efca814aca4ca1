#pragma once
#include <QByteArray>
#include <QString>

namespace engine {

// One open line to a central unit: a serial port or a USB adapter. Every
// operation reports whether it worked; errorText() says in plain words what
// failed last.
class Link
{
public:
    virtual ~Link() = default;

    virtual bool isOpen() const = 0;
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
};

} // namespace engine
