#pragma once
// What the machine took from the program's main thread during a real-time
// test, as the kernel accounts for it, independently of what the program
// does. A real-time test excuses the program's lateness only by that much: a
// program that holds its own thread (a blocking sleep, a synchronous call, a
// wait that does not run the event loop) is asleep of its own accord, which
// the kernel does not count as taken from it, however busy the rest of the
// machine is.
//
// What counts as taken, per interval:
// - the main thread's run delay: the time it was runnable but waiting for a
//   processor (its schedstat; this includes a CPU quota that was used up
//   while the thread was runnable), or, where more, the time between looks
//   that both saw it runnable (state R), less the time it ran: the counter
//   shows a wait only once it is over, and its place in time only to a
//   look;
// - the time the whole process could not run at all: a thread of the
//   watcher's own, due every few milliseconds, woke late by more than its
//   own run delay (every thread stopped together: a stopped process group, a
//   frozen cgroup, a paused virtual machine);
// - the time the main thread waited on a lock (a futex) while other threads
//   of the process waited for a processor, no more than they waited: the
//   holder of the lock kept from running by the machine;
// - the time the main thread waited for the disk (state D), as the watcher
//   saw it every few milliseconds: a page read back in under memory
//   pressure, a file system's journal held up by other writers. A correct
//   program does no disk work of its own during a write; on a quiet machine
//   such waits last microseconds.
// - while the main thread was behind its timer (MainThreadLateness asks),
//   the time it slept in its event loop's wait (a poll() due to end within
//   a few milliseconds, for the timer): it asked to be woken in time and was
//   woken late (a virtual processor the host ran late shows as nothing
//   else).
// What is only context, printed with a judgement but never excusing
// anything: more runnable tasks than the machine's processors, the quota's
// throttled time, other tasks waiting for the disk. A sleep of the main
// thread's own (a blocking call, a sleep, a long wait in poll()) is never
// taken.
// Times are framework::MonotonicNanoseconds().

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace machineload {

// One look at the machine.
struct Sample
{
    qint64 ns = 0;              // when it was taken
    qint64 lateNs = 0;          // how much later than asked the watcher woke for it
    qint64 runDelayNs = -1;     // the main thread's total wait for a processor so far (-1: not known)
    qint64 ranNs = -1;          // the main thread's total time on a processor so far (-1: not known)
    qint64 ownRunDelayNs = -1;  // the watcher's own total wait for a processor so far (-1: not known)
    qint64 throttledNs = -1;    // the CPU quota's total throttled time so far (-1: no quota)
    int running = 0;            // runnable tasks on the machine, the watcher not counted
    int blocked = 0;            // tasks waiting for the disk, the main thread not counted
    char mainState = '?';       // the main thread's state ('R', 'S', 'D', ...)
    bool mainOnDisk = false;    // the main thread was waiting for the disk (state D)
    bool mainOnLock = false;    // the main thread was waiting on a lock (a futex)
    bool mainInLoop = false;    // the main thread was in its event loop's wait (poll(), due to end within 5 ms)
    qint64 othersWaitedNs = -1; // the other threads' wait for a processor since the look before (-1: not known)
};

// What the machine did during an interval.
struct Busy
{
    // What the machine took from the main thread, in ticks (1/60 s): its run
    // delay, and the time the whole process could not run.
    double tookTicks = 0;
    // The kernel's account was there for the whole interval; when it is
    // not, `missing` says what could not be read, and nothing may be judged
    // on tookTicks.
    bool known = true;
    QString missing;
    // How long the main thread ran on a processor then (it shows when the
    // thread ran: a stall it ran through is its own work, one it did not is
    // a blocking call).
    double ranTicks = 0;
    // How long the main thread slept in its event loop's wait: taken only
    // where it was behind its timer then (see MainThreadLateness).
    double inLoopTicks = 0;
    // The longest time any one kind (taken or context) lasted: how busy the
    // machine was for a thread other than the main thread (a simulator's).
    double busiestTicks = 0;
    // Each kind seen, with its time, what was taken first, e.g. "the main
    // thread runnable but waiting for a processor for 1.2 ticks; as context:
    // more runnable tasks than the machine's 8 processors for 9.0 ticks";
    // empty when the machine was quiet.
    QString kinds;
};

// A watcher wakes this much later than asked, or more, only when something
// kept it from running.
inline constexpr qint64 kWatcherLateNs = 2000000;

// What the samples show between fromNs and toNs. Each counter's growth
// between two samples is placed in time as the kernel allows:
// - a run delay shows in the counter when the wait ends, somewhere between
//   the two samples; it is placed to overlap the interval as far as that
//   allows (a wait cannot be told apart more finely);
// - the time the whole process was stopped ends when the watcher wakes, so
//   it is placed just before the later sample.
// Context kinds count over the part of each sample interval inside
// [fromNs, toNs]. `onlineCpus`: the machine's processors; `quotaCpus`: the
// CPU quota in processors (0: none).
Busy busyIn(const QList<Sample> &samples, qint64 fromNs, qint64 toNs, int onlineCpus, int quotaCpus);

// Readers of the kernel's files, on their text.
// A "name value" line of /proc/stat (procs_running, procs_blocked); -1 when
// missing.
qint64 statValue(const QByteArray &procStat, const QByteArray &name);
// The run delay (second field) of a /proc/<pid>/task/<tid>/schedstat.
qint64 runDelayOf(const QByteArray &schedstat);
// The time on a processor (first field) of the same.
qint64 ranOf(const QByteArray &schedstat);
// The throttled time in a cgroup's cpu.stat, in ns: throttled_usec (cgroup
// 2) or throttled_time (cgroup 1); -1 when neither is there.
qint64 throttledOf(const QByteArray &cpuStat);
// The state letter of a /proc/<pid>/task/<tid>/stat ('R', 'S', 'D', ...).
char stateOf(const QByteArray &stat);
// Whether a /proc/<pid>/task/<tid>/syscall shows a wait in poll() due to end
// within maxMs milliseconds (an event loop waiting for its next timer).
bool inShortPoll(const QByteArray &syscall, int maxMs);
// The processors a process may use: its affinity mask's count, and no more
// than its CPU quota (quotaUs per periodUs, rounded up; none when quotaUs < 0).
int usableCpus(int affinityCount, qint64 quotaUs, qint64 periodUs);

// Where the watcher reads the kernel's account (tests give files of their
// own).
struct KernelFiles
{
    QByteArray procStat = "/proc/stat";
    QByteArray mainTask;    // the main thread's /proc/<pid>/task/<tid>
    QByteArray ownTask;     // the watcher thread's
    QByteArray tasks;       // the process's /proc/<pid>/task, with every thread
    QByteArray quotaCpuStat; // the cpu.stat of the cgroup whose quota binds; empty without a quota
};
// One look through `files`, taken at nowNs for a look due at dueNs.
// `othersBefore` holds the other threads' run delays at the look before (by
// thread id) and is updated; their growth since is othersWaitedNs.
Sample sampleOf(const KernelFiles &files, qint64 nowNs, qint64 dueNs, QMap<QByteArray, qint64> *othersBefore);

// The tightest CPU quota on the way from a process's cgroup to the root:
// `procCgroup` is its /proc/<pid>/cgroup, `root` where the cgroup file
// systems are mounted (/sys/fs/cgroup: cgroup 2 there or under unified/,
// cgroup 1's cpu controller under the controllers' joint name).
struct Quota
{
    int cpus = 0;            // the quota in processors (rounded up), 0 for none
    QByteArray cpuStatPath;  // where its throttled time is
};
Quota quotaOf(const QByteArray &procCgroup, const QByteArray &root);

// Samples the machine on a thread of its own from construction to
// destruction.
class Watcher
{
public:
    Watcher();
    ~Watcher();
    Watcher(const Watcher &) = delete;
    Watcher &operator=(const Watcher &) = delete;

    // What the machine did between the two times; waits for the watcher's
    // next look when the last one is older than toNs, so the interval is
    // covered (call it after the measurement, not while the main thread's
    // lateness is being measured).
    Busy busyBetween(qint64 fromNs, qint64 toNs) const;
    // The looks so far, the last of them at toNs or later (as above), and
    // what they show between two times: for asking about many intervals.
    QList<Sample> samplesThrough(qint64 toNs) const { return samples(toNs); }
    Busy busyIn(const QList<Sample> &samples, qint64 fromNs, qint64 toNs) const
    {
        return machineload::busyIn(samples, fromNs, toNs, m_onlineCpus, m_quotaCpus);
    }

private:
    QList<Sample> samples(qint64 coverNs) const;
    void run();

    int m_onlineCpus = 1;
    int m_quotaCpus = 0;
    KernelFiles m_files;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_looked;
    QList<Sample> m_samples;
    std::atomic<bool> m_stop{false};
    QMap<QByteArray, qint64> m_others;
    std::thread m_thread;
};

} // namespace machineload
