#pragma once
// A line to a central unit that records what is done to it (every write with
// the fake time and the CTS setting it went out with), answers as told, and
// fails or goes away where told.
#include "FakeClock.h"
#include "SequenceTables.h"
#include "links/Link.h"

#include <QList>
#include <QStringList>
#include <functional>

namespace fakes {

struct Written {
    QByteArray bytes;
    qint32 tick;
    bool cts;
};

class FakeLink : public engine::Link
{
public:
    explicit FakeLink(FakeClock &clock, QStringList *log = nullptr)
        : m_clock(clock)
        , m_log(log)
    {
    }
    bool open = true;
    bool lostLine = false;
    bool reportsCts = false;
    bool cts = true;
    bool ctsFlow = true;
    bool opens = true;    // whether openPort() succeeds (a refused open leaves the line closed)
    bool breakFails = false; // whether setBreak() fails on an open line
    int failWriteAt = -1; // index of the write that fails
    int loseAtWrite = -1; // index of the write at which the line goes (it does not go out)
    int failCtsSettingAt = -1; // index of the CTS flow-control setting that fails (changes nothing)
    int ctsSettings = 0;       // CTS flow-control settings so far, failed ones too
    int ctsReads = 0;
    QList<Written> writes;
    QStringList calls;
    QList<engine::PortRef> opened;
    QList<engine::LineSettings> openedWith;
    QByteArray received;          // waits to be read
    QByteArray arrivedBeforeOpen; // handed out once after the next open
    std::function<void(const QByteArray &)> onWrite; // gets all bytes so far

    // The writes as the sequence tables compare them.
    QList<seqtables::Seen> seen() const
    {
        QList<seqtables::Seen> out;
        for (const Written &w : writes)
            out.append({w.bytes, double(w.tick), w.cts, false});
        return out;
    }

    QByteArray all() const
    {
        QByteArray out;
        for (const Written &w : writes)
            out += w.bytes;
        return out;
    }

    // The central unit sends bytes.
    void receive(const QByteArray &bytes)
    {
        received += bytes;
        reportData();
    }
    // The line goes away (unplugged), reported as a real link does.
    void lose()
    {
        open = false;
        lostLine = true;
        if (m_log)
            *m_log << QStringLiteral("lost");
        reportLost(QStringLiteral("The port is no longer available."));
    }

    bool openPort(const engine::PortRef &port, const engine::LineSettings &settings) override
    {
        opened << port;
        openedWith << settings;
        calls << QStringLiteral("open %1").arg(port.name);
        if (!opens) {
            open = false;
            return false;
        }
        open = true;
        lostLine = false;
        ctsFlow = settings.ctsFlowControl;
        return true;
    }
    QByteArray takeArrivedBeforeOpen() override
    {
        const QByteArray out = arrivedBeforeOpen;
        arrivedBeforeOpen.clear();
        return out;
    }
    bool isOpen() const override { return open; }
    void close() override
    {
        if (open)
            calls << QStringLiteral("close");
        open = false;
    }
    bool isLost() const override { return lostLine; }
    bool write(const QByteArray &bytes) override
    {
        if (loseAtWrite == writes.size()) {
            lose();
            return false;
        }
        if (failWriteAt == writes.size()) {
            calls << QStringLiteral("write failed");
            return false;
        }
        writes.append({bytes, m_clock.now, ctsFlow});
        calls << QStringLiteral("write");
        if (m_log)
            *m_log << QStringLiteral("write ") + QString::fromLatin1(bytes.toHex(' '));
        if (onWrite)
            onWrite(all());
        return true;
    }
    bool drain() override { return open; }
    bool canReportClearToSend() const override { return reportsCts; }
    bool clearToSend() override
    {
        ++ctsReads;
        return cts;
    }
    bool ctsFlowControl() const override { return ctsFlow; }
    bool setCtsFlowControl(bool on) override
    {
        if (ctsSettings++ == failCtsSettingAt) {
            calls << QStringLiteral("cts %1 failed").arg(on);
            return false;
        }
        ctsFlow = on;
        calls << QStringLiteral("cts %1").arg(on);
        return true;
    }
    bool setBreak(bool on) override
    {
        calls << QStringLiteral("break %1").arg(on);
        return open && !breakFails;
    }
    QByteArray readAll() override
    {
        const QByteArray out = received;
        received.clear();
        return out;
    }
    QString errorText() const override
    {
        return lostLine ? QStringLiteral("The port is no longer available.") : QStringLiteral("The port failed.");
    }

private:
    FakeClock &m_clock;
    QStringList *m_log;
};

} // namespace fakes
