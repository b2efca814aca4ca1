#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <mutex>
#include <termios.h>
#include <thread>

// The other end of a serial line, for tests and for a person trying the
// program without hardware: opens a pseudo-terminal pair, hands out the
// slave's path for the program to open, and records every byte the program
// sends with its arrival time on the program's own clock.
//
// A background thread reads the master side. The simulator keeps its own
// descriptor of the slave open, so the master never reports a hang-up while
// the program has not opened the slave yet (or has closed it for a moment).
class CentralUnitSimulator
{
public:
    // How the simulated central unit answers. Each mode decides, on the
    // reader thread, what (if anything) to write back for the bytes received.
    enum class Mode {
        Interface6051, // the 6050/6051 byte interface: takes bytes, answers nothing
    };

    struct Received
    {
        quint8 byte;
        qint64 ns; // framework::MonotonicNanoseconds() when it was read
    };

    explicit CentralUnitSimulator(Mode mode = Mode::Interface6051);
    ~CentralUnitSimulator();

    CentralUnitSimulator(const CentralUnitSimulator &) = delete;
    CentralUnitSimulator &operator=(const CentralUnitSimulator &) = delete;

    // Opens the pair and starts the reader. False (with errorText()) when
    // the system gives no pseudo-terminal.
    bool start();
    bool isRunning() const;
    Mode mode() const { return m_mode; }
    QString slavePath() const;
    QString errorText() const;

    // Everything received so far (a copy; safe while the reader runs).
    QList<Received> received() const;
    // Received entries from position `from` on.
    QList<Received> receivedSince(qsizetype from) const;
    QByteArray bytes() const;
    qsizetype count() const;
    // Lets the event loop run until at least `count` bytes have arrived in
    // all, or timeoutMs has passed. True when they arrived.
    bool waitForBytes(int count, int timeoutMs);
    void clear();

    // The peer goes away: stops the reader and closes the master and the
    // simulator's own slave descriptor. The program's writes fail afterwards.
    void closeMaster();

    // The line settings as the program set them on the slave (speed, stop
    // bits, CRTSCTS, ...). Zeroed when the master is closed.
    termios masterTermios() const;

private:
    void run();
    void handleReceived(const char *data, qsizetype n);
    void stopReader();

    const Mode m_mode;
    int m_master = -1;
    int m_slave = -1;
    int m_wake[2] = {-1, -1}; // self-pipe that stops the reader
    QString m_slavePath;
    QString m_error;
    std::thread m_reader;

    mutable std::mutex m_mutex;
    QList<Received> m_received;
};
