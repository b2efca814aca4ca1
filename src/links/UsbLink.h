#pragma once
#include "links/LineSettings.h"
#include "links/Link.h"
#include "links/OpenFailure.h"

#include <QObject>
#include <QTimer>

class FTDId2xx;

namespace engine {

// The USB link: an FTDI adapter through the D2XX driver object. The adapter
// queues what arrives; while it is open its receive queue is looked at every
// few milliseconds (also during the waits of a sequence), so replies come
// in as they do on a serial port. Arrived bytes and the adapter's loss
// (unplugged; reported once per loss) reach the link's events.
class UsbLink : public QObject, public Link
{
    Q_OBJECT
public:
    explicit UsbLink(QObject *parent = nullptr);

    void setDriver(FTDId2xx *driver) { m_driver = driver; }
    FTDId2xx *driver() const { return m_driver; }

    // Opens the adapter with that serial number and sets it up: speed, data
    // characteristics, flow control, both buffers purged, timeouts. A failing
    // setting fails the open and closes the adapter's handle again. False
    // (see errorText()) when it does not open. After a loss or a failed open
    // no handle is held, so this is a fresh open.
    bool open(const QString &serialNumber, const LineSettings &settings);
    QString serialNumber() const { return m_serialNumber; }
    bool openPort(const PortRef &port, const LineSettings &settings) override
    {
        return open(port.serialNumber, settings);
    }

    bool isOpen() const override;
    // Closes the adapter's handle when this link holds it open, so that the
    // next open, by this link or another, opens the adapter afresh.
    void close() override;
    bool isLost() const override { return m_lost; }
    // A write the library refuses fails at once: the link is lost when the
    // adapter has gone from the listing, else the adapter failed (see
    // adapterFailed). A write the adapter takes only in part (its write
    // timeout passed) is a failure that leaves the link open.
    bool write(const QByteArray &bytes) override;
    // The adapter's write timeout bounds every write; nothing more to wait for.
    bool drain() override { return isOpen(); }
    bool canReportClearToSend() const override { return true; }
    // One read of the modem status. A read that fails returns false and ends
    // the link as a refused write does.
    bool clearToSend() override;
    bool ctsFlowControl() const override;
    bool setCtsFlowControl(bool on) override;
    // What already waits in the receive queue is read right after a frame.
    void afterFrame() override;
    bool setBreak(bool on) override;
    QByteArray readAll() override;
    QString errorText() const override { return m_error; }
    QString openFailureCause(texts::Language language) const override { return m_openFailure.text(language); }

    // How often the receive queue is looked at while the adapter is open.
    static constexpr int kPollMs = 10;

private:
    bool fail(const QString &what);
    // An open that fails once the adapter may be held: the handle is closed.
    bool failOpen(const QString &what);
    // A setting refused once the adapter is open, as failOpen, unless the
    // adapter has gone from the library's list meanwhile: then it says so.
    bool failSetting(const QString &what);
    // The adapter refused a call (`what` failed while `doing`): lost when it
    // is gone from the listing; otherwise the link closes the adapter's
    // handle and reports that it closed, but is not lost, and errorText()
    // names the adapter and the library's status.
    void adapterFailed(const QString &what, const QString &doing);
    // After a call the library refused (`what` failed): whether the adapter
    // has gone from the library's list. Then the link is lost, whichever
    // call found it: a count of failed calls would take an adapter pulled
    // out just before, say, the flow-control switch at a write's end for
    // one that refused the switch.
    bool goneAfterFailure(const QString &what);
    bool stillListed();
    void poll();
    // Every way of noticing that the adapter has gone ends here: the handle
    // is closed whatever its state, the link is marked lost, the polling
    // stops and the loss is reported (once per loss).
    void markLost(const QString &why);

    FTDId2xx *m_driver = nullptr;
    QString m_serialNumber;
    bool m_open = false;
    bool m_lost = false;
    int m_failedPolls = 0;
    QString m_error;
    OpenFailureCause m_openFailure;
    QTimer m_poll;
};

} // namespace engine
