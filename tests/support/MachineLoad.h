#pragma once
// Whether the machine could run the program at a given time, seen from a
// thread of the test's own and from the kernel, independently of what the
// program does. A real-time test excuses the program's lateness only by as
// much as the machine was measurably busy then: a program that holds its own
// thread (a blocking sleep, a synchronous call, a wait that does not run the
// event loop) leaves the machine idle, and is judged without excuse.
//
// The watcher looks every few milliseconds at:
// - the runnable tasks on the machine (/proc/stat's procs_running, itself
//   not counted) against the processors this process may use (its affinity
//   mask and its cgroup's CPU quota);
// - the CPU quota's throttled time (the cgroup's cpu.stat);
// - the tasks waiting for the disk (procs_blocked, the main thread not
//   counted when it is the one waiting);
// - the time the program's main thread spent runnable but waiting for a
//   processor (its schedstat run delay);
// - how late the watcher itself woke (a stalled virtual machine, or a
//   machine too busy to run it, delays every thread).
// Times are framework::MonotonicNanoseconds().

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <mutex>
#include <thread>

namespace machineload {

// One look at the machine.
struct Sample
{
    qint64 ns = 0;           // when it was taken
    qint64 lateNs = 0;       // how much later than asked the watcher woke for it
    qint64 runDelayNs = -1;  // the main thread's total wait for a processor so far (-1: not known)
    qint64 throttledNs = -1; // the CPU quota's total throttled time so far (-1: no quota)
    int running = 0;         // runnable tasks, the watcher not counted
    int blocked = 0;         // tasks waiting for the disk, the main thread not counted
};

// How busy the machine was during an interval.
struct Busy
{
    // The time the busiest kind accounts for, in ticks (1/60 s): at most
    // this much of the program's lateness then was the machine's doing.
    double ticks = 0;
    // Each kind seen, with its time, e.g. "more runnable tasks than the 2
    // processors this process may use for 9.0 ticks"; empty when the machine
    // was quiet.
    QString kinds;
};

// A watcher wakes this much later than asked, or more, only when something
// kept it from running.
inline constexpr qint64 kWatcherLateNs = 2000000;

// How busy the samples show the machine between fromNs and toNs: each kind
// counts over the part of each interval between two samples that lies in
// [fromNs, toNs].
Busy busyIn(const QList<Sample> &samples, qint64 fromNs, qint64 toNs, int usableCpus);

// Readers of the kernel's files, on their text.
// A "name value" line of /proc/stat (procs_running, procs_blocked); -1 when
// missing.
qint64 statValue(const QByteArray &procStat, const QByteArray &name);
// The run delay (second field) of a /proc/<pid>/task/<tid>/schedstat.
qint64 runDelayOf(const QByteArray &schedstat);
// The throttled time in a cgroup's cpu.stat, in ns: throttled_usec (cgroup
// 2) or throttled_time (cgroup 1); -1 when neither is there.
qint64 throttledOf(const QByteArray &cpuStat);
// The state letter of a /proc/<pid>/task/<tid>/stat ('R', 'S', 'D', ...).
char stateOf(const QByteArray &stat);
// The processors a process may use: its affinity mask's count, and no more
// than its CPU quota (quotaUs per periodUs, rounded up; none when quotaUs < 0).
int usableCpus(int affinityCount, qint64 quotaUs, qint64 periodUs);

// Samples the machine on a thread of its own from construction to
// destruction.
class Watcher
{
public:
    Watcher();
    ~Watcher();
    Watcher(const Watcher &) = delete;
    Watcher &operator=(const Watcher &) = delete;

    Busy busyBetween(qint64 fromNs, qint64 toNs) const;
    int usableCpus() const { return m_usableCpus; }

private:
    QList<Sample> samples() const;
    void run();
    Sample take(qint64 dueNs) const;

    int m_usableCpus = 1;
    QByteArray m_schedstatPath;
    QByteArray m_statPath;
    QByteArray m_cpuStatPath; // the throttled time of the cgroup whose quota binds; empty without a quota
    mutable std::mutex m_mutex;
    QList<Sample> m_samples;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace machineload
