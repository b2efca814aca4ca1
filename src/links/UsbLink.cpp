#include "links/UsbLink.h"

#include "devices/FTDId2xx.h"
#include "links/OpenFailure.h"
#include "texts/EngineTexts.h"
#include "texts/LinkTexts.h"

#include <algorithm>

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
}

bool UsbLink::fail(const QString &what)
{
    m_error = texts::WithReason(what, m_driver ? m_driver->ErrorText() : QString());
    return false;
}

bool UsbLink::failOpen(const QString &what)
{
    fail(what);
    // Whatever the adapter did before the failure, its handle is not kept:
    // a handle kept here would be reset, not opened, by the next open, and
    // after a replug that reset fails on the dead handle.
    m_driver->Close();
    return false;
}

bool UsbLink::stillListed()
{
    const QList<D2xxDeviceInfo> devices = m_driver->GetDeviceList();
    return std::any_of(devices.begin(), devices.end(), [this](const D2xxDeviceInfo &d) {
        return !d.hasError && d.serial == m_serialNumber;
    });
}

bool UsbLink::failSetting(const QString &what)
{
    // An adapter pulled out while it was being set up is not one that
    // refused the setting.
    const bool gone = m_driver->Error && m_driver->ErrorCode > 0 && !stillListed();
    failOpen(what);
    if (gone)
        m_error = texts::AdapterNoLongerConnected();
    return false;
}

bool UsbLink::goneAfterFailure(const QString &what)
{
    // Only the library's own status says something of the adapter; a
    // missing function or a short write does not.
    if (m_driver->ErrorCode <= 0)
        return false;
    const QString why = m_driver->ErrorText();
    if (stillListed())
        return false;
    markLost(texts::WithReason(what, why));
    return true;
}

void UsbLink::adapterFailed(const QString &what, const QString &doing)
{
    // The library's words for the refused call, before the listing records
    // calls of its own.
    const QString why = m_driver->ErrorText();
    if (!stillListed()) {
        m_error = texts::WithReason(what, why);
        markLost(m_error);
        return;
    }
    m_error = texts::AdapterFailedText(m_serialNumber, doing, why);
    // The adapter is there but its handle is not to be trusted any more: it
    // is closed, and the next open opens the adapter afresh.
    m_open = false;
    m_failedPolls = 0;
    m_poll.stop();
    m_driver->Close();
    reportLost(m_error);
}

bool UsbLink::open(const QString &serialNumber, const LineSettings &s)
{
    m_error.clear();
    m_openFailure = OpenFailureCause();
    m_serialNumber = serialNumber;
    m_open = false;
    // Reads of the receive queue that failed before this open do not count
    // towards a loss of the adapter opened now (a port check opens it again
    // while it is open).
    m_failedPolls = 0;
    m_poll.stop();
    if (!m_driver)
        return fail(texts::D2xxNotAvailableText());
    if (!m_driver->OpenBySerNum(serialNumber)) {
        // Why the system kept the adapter from the library: only asked when
        // the library itself refused (not when it or its function is missing).
        const bool refused = m_driver->Error && m_driver->ErrorCode > 0;
        failOpen(texts::AdapterDidNotOpenText(serialNumber));
        if (refused)
            m_openFailure = DiagnoseAdapterOpen(serialNumber);
        return false;
    }
    m_driver->SetBaudRate(s.baud);
    if (m_driver->Error)
        return failSetting(texts::AdapterCannotUseBaudText(s.baud));
    // The driver takes the rows of the window's lists: 5-8 data bits as 0-3,
    // stop bits 1, 1.5, 2 and parity none, odd, even as 0-2.
    m_driver->SetDataCharacteristics(s.dataBits - 5, int(s.stopBits), int(s.parity));
    if (m_driver->Error)
        return failSetting(texts::AdapterCannotUseCharacteristicsText());
    m_driver->SetFlowControl(s.ctsFlowControl, false);
    if (m_driver->Error)
        return failSetting(texts::AdapterCannotSwitchFlowText());
    m_driver->Purge(true, true);
    if (m_driver->Error)
        return failSetting(texts::AdapterCannotClearBuffersText());
    // Without the timeouts a write could block for good while CTS is low.
    if (!m_driver->SetTimeouts(kAdapterTimeoutMs, kAdapterTimeoutMs)) {
        const QString what = texts::AdapterCannotBoundCallsText();
        // A library without the function records nothing of its own.
        if (!m_driver->Error) {
            m_error = what + texts::AdapterHasNoTimeoutsFunctionText();
            m_driver->Close();
            return false;
        }
        return failSetting(what);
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

void UsbLink::close()
{
    if (!m_open)
        return;
    m_open = false;
    m_failedPolls = 0;
    m_poll.stop();
    if (m_driver)
        m_driver->Close();
}

bool UsbLink::write(const QByteArray &bytes)
{
    if (!isOpen())
        return fail(texts::AdapterNotOpenText());
    const quint32 written = m_driver->Write(bytes);
    if (m_driver->Error && m_driver->ErrorCode > 0) {
        // The library's own status: the adapter takes nothing more.
        adapterFailed(texts::AdapterWriteFailedText(), texts::AdapterWritingText());
        return false;
    }
    if (m_driver->Error || written != quint32(bytes.size()))
        return fail(texts::AdapterWriteFailedText());
    return true;
}

bool UsbLink::clearToSend()
{
    if (!isOpen())
        return false;
    const bool clear = m_driver->ClearToSend();
    if (m_driver->Error) {
        adapterFailed(texts::AdapterModemLinesFailedText(), texts::AdapterReadingModemLinesText());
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
        return fail(texts::D2xxNotAvailableText());
    // A lost adapter keeps nothing to restore.
    if (!isOpen())
        return !m_lost ? fail(texts::AdapterNotOpenText()) : true;
    m_driver->SetFlowControl(on, false);
    if (m_driver->Error) {
        const QString why = m_driver->ErrorText();
        if (goneAfterFailure(texts::CtsFlowSwitchFailedText(on)))
            return false;
        m_error = texts::WithReason(texts::CtsFlowSwitchFailedText(on), why);
        return false;
    }
    return true;
}

void UsbLink::afterFrame()
{
    poll();
}

bool UsbLink::setBreak(bool on)
{
    if (!isOpen())
        return fail(texts::AdapterNotOpenText());
    if (on)
        m_driver->SetBreak();
    else
        m_driver->ClearBreak();
    if (m_driver->Error) {
        const QString why = m_driver->ErrorText();
        if (goneAfterFailure(texts::BreakFailedText(on)))
            return false;
        m_error = texts::WithReason(texts::BreakFailedText(on), why);
        return false;
    }
    return true;
}

QByteArray UsbLink::readAll()
{
    if (!isOpen())
        return {};
    const quint32 waiting = m_driver->AmountInRxQueue();
    if (m_driver->Error) {
        goneAfterFailure(texts::AdapterNoLongerAnswersText(m_serialNumber));
        return {};
    }
    if (waiting == 0)
        return {};
    const std::optional<QByteArray> bytes = m_driver->Read(qint32(waiting));
    if (!bytes)
        goneAfterFailure(texts::AdapterNoLongerAnswersText(m_serialNumber));
    return bytes.value_or(QByteArray());
}

void UsbLink::poll()
{
    if (!isOpen())
        return;
    const quint32 waiting = m_driver->AmountInRxQueue();
    if (m_driver->Error) {
        // Gone from the library's list: lost at once. Still listed, it may
        // only have missed a read; a few in a row and it no longer answers.
        if (goneAfterFailure(texts::AdapterNoLongerAnswersText(m_serialNumber)))
            return;
        if (++m_failedPolls < kFailedPollsForLoss)
            return;
        markLost(texts::AdapterNoLongerAnswersText(m_serialNumber));
        return;
    }
    m_failedPolls = 0;
    if (waiting > 0)
        reportData();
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
    reportLost(m_error);
}

} // namespace engine
