/*
 * Wraps a link so that each write is stamped on the calling thread before it reaches the link, and
 * hands the taken writes to the sequence tables in ticks.
 */
#include "RecordingLink.h"

#include "MachineLoad.h"

#include "framework/Ticks.h"

RecordingLink::RecordingLink(engine::Link *inner, std::function<bool()> lineCts, QObject *parent)
    : QObject(parent)
    , m_inner(inner)
    , m_lineCts(std::move(lineCts))
{
    m_inner->setEvents({[this] { reportData(); }, [this](const QString &why) { reportLost(why); }});
}

bool RecordingLink::openPort(const engine::PortRef &port, const engine::LineSettings &settings)
{
    // Kept alive only for the inner open, so its scope spans exactly that call.
    const machineload::PortOpening opening;
    return m_inner->openPort(port, settings);
}

bool RecordingLink::write(const QByteArray &bytes)
{
    // Stamped before the write, so the write's own duration never lengthens a gap.
    const qint64 ns = framework::MonotonicNanoseconds();
    const bool cts = m_lineCts ? m_lineCts() : m_inner->ctsFlowControl();
    const bool ok = m_inner->write(bytes);
    m_writes.append({bytes, ns, cts, ok});
    return ok;
}

QList<seqtables::Seen> RecordingLink::seen() const
{
    using framework::kNsPerTick;
    QList<seqtables::Seen> out;
    for (const Write &w : m_writes)
        if (w.ok)
            out.append({w.bytes, double(w.ns) / kNsPerTick, w.cts, false});
    return out;
}
