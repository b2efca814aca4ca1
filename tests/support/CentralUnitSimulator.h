#pragma once
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QtGlobal>

#include "CentralUnitAnswers.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <termios.h>
#include <thread>

// The other end of a serial line, for tests and for a person trying the
// program without hardware: opens a pseudo-terminal pair, hands out the
// slave's path for the program to open, records every byte the program
// sends with its arrival time on the program's own clock, and answers as the
// chosen central unit would (the answers come from CentralUnitAnswers).
//
// A background thread reads the master side and writes the answers, so a
// delayed or split answer never holds up the recording of later bytes. The
// simulator keeps its own descriptor of the slave open, so the master never
// reports a hang-up while the program has not opened the slave yet (or has
// closed it for a moment).
//
// The answer options may be set from the test thread before start() or while
// the simulator runs; they apply to what is received after the change.
class CentralUnitSimulator
{
public:
    // How the simulated central unit answers (see CentralUnitAnswers.h).
    using Mode = cusim::Unit;

    struct Received
    {
        quint8 byte;
        qint64 ns; // framework::MonotonicNanoseconds() when it was read
        // CRTSCTS as the line was set when the byte was read: whether the
        // program had CTS flow control on while it sent the byte.
        bool ctsFlowControl;
    };

    // One write of the simulator to the program's side.
    struct Sent
    {
        QByteArray bytes;
        qint64 ns; // framework::MonotonicNanoseconds() just before the write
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
    // Forgets what was received and sent, the lines and frames, and a line
    // or frame not yet complete. Answers already due still go out.
    void clear();

    // The peer goes away: stops the reader and closes the master and the
    // simulator's own slave descriptor. The program's writes fail afterwards.
    void closeMaster();

    // The line settings as the program set them on the slave (speed, stop
    // bits, CRTSCTS, ...). Zeroed when the master is closed.
    termios masterTermios() const;

    // --- Answers ---------------------------------------------------------

    // Intellibox: the text that answers exactly this line (without its CR),
    // e.g. "XSO907" -> "SO 907 = 1". An empty text answers with "\r]" alone.
    void setIntelliboxAnswer(const QByteArray &line, const QByteArray &text);
    // Intellibox: the text for lines without a scripted answer ("OK" unless
    // set); an empty text leaves those lines unanswered.
    void setIntelliboxDefaultAnswer(const QByteArray &text);
    // Both modes: how long after the line's CR or the frame's last byte the
    // answer starts (0 ms unless set).
    void setAnswerDelayMs(int ms);
    // Both modes: answer nothing at all.
    void setSilent(bool silent);
    // Intellibox: each answer in two writes, its first half, about 30 ms,
    // then the rest.
    void setSplitAnswers(bool split);
    // CC-Schnitte-2: each answer is the reply frame twice, in one write of
    // 26 bytes.
    void setTwoFramesInOneWrite(bool twice);
    // CC-Schnitte-2: each reply frame in two writes, its first 6 bytes, about
    // 30 ms, then its last 7.
    void setPartialFrames(bool partial);

    // Writes these bytes to the program's side now, in any mode (recorded in
    // sent()). False when the simulator is not running or the write failed.
    bool sendToProgram(const QByteArray &bytes);

    // Every write to the program's side so far, answers and sendToProgram().
    QList<Sent> sent() const;
    // Intellibox: the text lines received so far, without their CR.
    QList<QByteArray> lines() const;
    // CC-Schnitte-2: the whole frames received so far.
    QList<QByteArray> frames() const;

private:
    // A piece of an answer waiting for its time: written at dueNs at the
    // earliest, and at least pauseNs after the piece written before it.
    struct Pending
    {
        QByteArray bytes;
        qint64 dueNs;
        qint64 pauseNs;
    };

    void run();
    void handleReceived(const char *data, qsizetype n);
    // Writes the pieces that are due; returns the poll timeout until the
    // next one (-1: none waiting).
    int writeDueAnswers();
    bool writeToMaster(const QByteArray &bytes);
    void stopReader();

    const Mode m_mode;
    int m_master = -1;
    int m_slave = -1;
    int m_wake[2] = {-1, -1}; // self-pipe that stops the reader
    QString m_slavePath;
    QString m_error;
    std::thread m_reader;

    mutable std::mutex m_mutex; // everything below
    QList<Received> m_received;
    QList<Sent> m_sent;
    cusim::CentralUnitAnswers m_answers;
    std::deque<Pending> m_pending;
    qint64 m_lastAnswerNs = 0;

    std::mutex m_writeMutex; // one write to the master at a time
};
