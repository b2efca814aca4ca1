#include "links/UsbLink.h"

#include "devices/FTDId2xx.h"

namespace engine {

namespace {
// Reads of the receive queue in a row that may fail before the adapter is
// taken for gone.
constexpr int kFailedPollsForLoss = 3;
// The adapter gives up a read or write after this long, so no call blocks.
constexpr int kAdapterTimeoutMs = 500;
} // namespace

UsbLink::UsbLink(QObject *parent)
    : QObject(parent)
{
    m_poll.setInterval(kPollMs);
    connect(&m_poll, &QTimer::timeout, this, &UsbLink::poll);
    connect(this, &UsbLink::dataAvailable, this, [this] { reportData(); });
    connect(this, &UsbLink::lost, this, [this](const QString &why) { reportLost(why); });
}

bool UsbLink::fail(const QString &what)
{
    const QString why = m_driver ? m_driver->ErrorText() : QString();
    m_error = why.isEmpty() ? what : QStringLiteral("%1: %2").arg(what, why);
    return false;
}

bool UsbLink::open(const QString &serialNumber, const LineSettings &s)
{
    m_error.clear();
    m_serialNumber = serialNumber;
    m_open = false;
    m_poll.stop();
    if (!m_driver)
        return fail(QStringLiteral("The D2XX library is not available."));
    if (!m_driver->OpenBySerNum(serialNumber))
        return fail(QStringLiteral("The adapter %1 did not open").arg(serialNumber));
    m_driver->SetBaudRate(s.baud);
    if (m_driver->Error)
        return fail(QStringLiteral("The adapter cannot use %1 baud").arg(s.baud));
    // The driver takes the rows of the window's lists: 5-8 data bits as 0-3,
    // stop bits 1, 1.5, 2 and parity none, odd, even as 0-2.
    m_driver->SetDataCharacteristics(s.dataBits - 5, int(s.stopBits), int(s.parity));
    if (m_driver->Error)
        return fail(QStringLiteral("The adapter cannot use these data bits, stop bits and parity"));
    m_driver->SetFlowControl(s.ctsFlowControl, false);
    if (m_driver->Error)
        return fail(QStringLiteral("The adapter cannot switch its flow control"));
    m_driver->Purge(true, true);
    if (m_driver->Error)
        return fail(QStringLiteral("The adapter cannot clear its buffers"));
    // Without the timeouts a write could block for good while CTS is low.
    if (!m_driver->SetTimeouts(kAdapterTimeoutMs, kAdapterTimeoutMs)) {
        const QString what = QStringLiteral("The adapter cannot bound its reads and writes");
        // A library without the function records nothing of its own.
        if (!m_driver->Error) {
            m_error = what + QStringLiteral(": the D2XX library has no function FT_SetTimeouts.");
            return false;
        }
        return fail(what);
    }
    m_open = true;
    m_lost = false;
    m_poll.start();
    return true;
}

bool UsbLink::isOpen() const
{
    return m_open && m_driver && m_driver->IsDeviceOpen();
}

bool UsbLink::write(const QByteArray &bytes)
{
    if (!isOpen())
        return fail(QStringLiteral("The adapter is not open"));
    const quint32 written = m_driver->Write(bytes);
    if (m_driver->Error && m_driver->ErrorCode > 0) {
        // The library's own status: the adapter no longer takes anything.
        fail(QStringLiteral("Writing to the adapter failed"));
        markLost(m_error);
        return false;
    }
    if (m_driver->Error || written != quint32(bytes.size()))
        return fail(QStringLiteral("Writing to the adapter failed"));
    return true;
}

bool UsbLink::clearToSend()
{
    if (!isOpen())
        return false;
    const bool clear = m_driver->ClearToSend();
    if (m_driver->Error) {
        fail(QStringLiteral("Reading the adapter's modem lines failed"));
        markLost(m_error);
        return false;
    }
    return clear;
}

bool UsbLink::ctsFlowControl() const
{
    return m_driver && m_driver->UsingCTS;
}

bool UsbLink::setCtsFlowControl(bool on)
{
    if (!m_driver)
        return fail(QStringLiteral("The D2XX library is not available."));
    // A lost adapter keeps nothing to restore.
    if (!isOpen())
        return !m_lost ? fail(QStringLiteral("The adapter is not open")) : true;
    m_driver->SetFlowControl(on, false);
    if (m_driver->Error)
        return fail(on ? QStringLiteral("Switching CTS flow control on failed")
                       : QStringLiteral("Switching CTS flow control off failed"));
    return true;
}

void UsbLink::afterFrame()
{
    poll();
}

bool UsbLink::setBreak(bool on)
{
    if (!isOpen())
        return fail(QStringLiteral("The adapter is not open"));
    if (on)
        m_driver->SetBreak();
    else
        m_driver->ClearBreak();
    if (m_driver->Error)
        return fail(on ? QStringLiteral("Setting the break failed") : QStringLiteral("Clearing the break failed"));
    return true;
}

QByteArray UsbLink::readAll()
{
    if (!isOpen())
        return {};
    const quint32 waiting = m_driver->AmountInRxQueue();
    if (m_driver->Error || waiting == 0)
        return {};
    return m_driver->Read(qint32(waiting)).value_or(QByteArray());
}

void UsbLink::poll()
{
    if (!isOpen())
        return;
    const quint32 waiting = m_driver->AmountInRxQueue();
    if (m_driver->Error) {
        if (++m_failedPolls < kFailedPollsForLoss)
            return;
        markLost(QStringLiteral("The adapter %1 no longer answers.").arg(m_serialNumber));
        return;
    }
    m_failedPolls = 0;
    if (waiting > 0)
        emit dataAvailable();
}

void UsbLink::markLost(const QString &why)
{
    if (m_lost)
        return;
    m_failedPolls = 0;
    m_open = false;
    m_lost = true;
    m_poll.stop();
    m_error = why;
    // A gone adapter's handle is dead: closed now, whatever the library says
    // of it, so that the next open opens the adapter afresh instead of
    // resetting the dead handle.
    if (m_driver)
        m_driver->Close();
    emit lost(m_error);
}

} // namespace engine
