#pragma once
#include "links/LineSettings.h"
#include "links/Link.h"
#include "links/OpenFailure.h"

#include <QObject>
#include <QSerialPort>
#include <QTimer>
#include <functional>

namespace engine {

// The serial link: one of the system's serial ports (or any tty path, such
// as a pseudo-terminal) through QSerialPort. Arrived bytes and a port that
// went away (unplugged, or the other end of a pseudo-terminal closed; the
// port is closed already, reported once per loss) reach the link's events.
class Serial1 : public QObject, public Link
{
    Q_OBJECT
public:
    explicit Serial1(QObject *parent = nullptr);
    ~Serial1() override;

    // Opens the port with the settings (the break is not sent here) and
    // clears both buffers; what had already arrived is kept for
    // takeArrivedBeforeClearing(). A port that is already open takes the new
    // settings without being reopened; one open on another port is closed
    // first. False (see errorText()) when the port does not open or refuses a
    // setting; the port is closed then.
    bool open(const QString &portNameOrPath, const LineSettings &settings);
    QByteArray takeArrivedBeforeClearing();
    bool openPort(const PortRef &port, const LineSettings &settings) override;
    QByteArray takeArrivedBeforeOpen() override { return takeArrivedBeforeClearing(); }
    void close() override;
    // The port as last given to open().
    QString portName() const;

    // Test seam: when set, the line reports CTS and its state is the
    // source's answer. An empty function removes it.
    void setClearToSendSource(std::function<bool()> source);

    bool isOpen() const override;
    bool isLost() const override;
    bool write(const QByteArray &bytes) override;
    bool drain() override;
    bool canReportClearToSend() const override;
    bool clearToSend() override;
    bool ctsFlowControl() const override;
    bool setCtsFlowControl(bool on) override;
    bool setBreak(bool on) override;
    QByteArray readAll() override;
    QString errorText() const override;
    QString openFailureCause(texts::Language language) const override { return m_openFailure.text(language); }

private:
    bool applySettings(const LineSettings &settings);
    bool refuse(const QString &setting);
    bool failWithPortError(const QString &what);
    void onErrorOccurred(QSerialPort::SerialPortError error);
    bool deviceGone(QSerialPort::SerialPortError error) const;
    // The device behind the open port hung up or went away.
    bool hungUp() const;
    // A failed call: a lost port when the device has gone, else the error.
    bool lostOrFailed(const QString &what);
    // Closes the port and reports the loss (once per loss).
    void markLost(const QString &why);
    // The open port's periodic look for a hang-up.
    void checkHangUp();
    bool portFailed() const;
    int bitsPerCharacter() const;
    QString displayName() const;

    QSerialPort m_port;
    // Runs while the port is open: a device that hangs up while the line is
    // idle is not reported by every QSerialPort (Qt 6.8 says nothing).
    QTimer m_hangUpWatch;
    QString m_portName;
    QString m_error;
    OpenFailureCause m_openFailure;
    std::function<bool()> m_ctsSource;
    QString m_lostWhy;
    bool m_lostReported = false;
    QByteArray m_arrivedBeforeClearing;
    // While QSerialPort opens the port: the error number its failure left.
    bool m_opening = false;
    int m_openSystemError = 0;
};

} // namespace engine
