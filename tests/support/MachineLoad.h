#pragma once
// What the kernel shows of the program's main thread during a real-time
// test: the time it was the program's own. A test charges the program only
// with that; everything else the thread lost is the machine's.
//
// The rule, in three sentences. While the main thread is behind its timer,
// its own time is the time it ran, the time between two looks that both saw
// it asleep in the same call of its own that waits by design (a sleep, a
// wait other than its event loop's, a blocking read or write, a sync to the
// disk, a lock of its own whose holder was not kept from running) with no run
// between them, and the time it kept running and going back to sleep in such
// calls while its timer stayed overdue (an event loop woken late runs its
// due timer on that wake-up). Everything else is the machine's: a wait for a
// processor (a quota's throttling included), a stop, a wait inside a call
// that does not wait by design (a kernel lock in a write to a non-blocking
// port, the serial port's lock file as the port opens, a page read back in
// outside any call), a late wake-up of the event loop, time no two looks saw,
// and time it ran in the kernel while the machine was short of memory (direct
// reclaim), up to how long some task waited for memory.
// A freeze of the program is caught whatever its shape: one blocking call,
// many short waits of its own, work, or a wait on a thread of its own.
//
// The watcher looks every 2 ms when it gets a processor: at each look it
// reads the main thread's schedstat (its time on a processor, its wait for
// one, and how often it got one), its state, its system call and where in
// the kernel it sleeps (wchan), and whether it is in its event loop's wait,
// which the test marks from the event dispatcher (MainThreadLateness).
// Times are framework::MonotonicNanoseconds().

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace machineload {

// How a call the main thread sleeps in is counted.
enum class Call {
    None,     // not asleep (running, runnable, stopped), or not known
    Loop,     // its event loop's wait: a late wake-up there is the machine's
    Own,      // a call of its own that waits by design
    OwnLock,  // a lock of its own (futex): its own unless the holder was kept from running
    NotOwn,   // a wait inside a call that does not wait by design, or outside any call
};

// One look at the main thread.
struct Sample
{
    qint64 ns = 0;              // when it was taken
    qint64 lateNs = 0;          // how much later than asked the watcher woke for it
    qint64 ranNs = -1;          // the main thread's total time on a processor so far (-1: not known)
    qint64 runDelayNs = -1;     // its total wait for a processor so far (-1: not known)
    qint64 slices = -1;         // how often it got a processor so far (-1: not known)
    qint64 systemNs = -1;       // of its time on a processor, how much it spent in the kernel so far (-1: not known)
    qint64 memoryStallNs = -1;  // how long, so far, some task on the machine waited for memory (-1: not known)
    qint64 ownRunDelayNs = -1;  // the watcher's own total wait for a processor so far (-1: not known)
    qint64 othersWaitedNs = -1; // the other threads' wait for a processor since the look before, or their time
                                // seen runnable at both looks but not running, where more (-1: not known)
    int running = 0;            // runnable tasks on the machine, the watcher not counted
    char state = '?';           // the main thread's state ('R', 'S', 'D', ...)
    Call call = Call::None;     // the call it sleeps in, as counted
    QByteArray what;            // that call and where it sleeps, e.g. "nanosleep in hrtimer_nanosleep"
    QByteArray callLine;        // the call with its arguments, as the kernel shows it (to tell two calls apart)
    QByteArray others;          // the other threads' names and states, e.g. "4243(QThread):S 4250(watcher):R "
};

// The program's own time in an interval, while its main thread was behind
// its timer.
struct Own
{
    double ranTicks = 0;    // it ran: its own work
    // It ran in the kernel while the machine was short of memory, no longer
    // than some task waited for memory meanwhile: reclaiming memory for the
    // machine (not in ranTicks).
    double reclaimTicks = 0;
    double sleptTicks = 0;  // it slept in calls of its own
    // Other tasks waited for a processor meanwhile (more runnable tasks than
    // the machine's processors at half the looks or more, or the thread
    // itself waiting for a processor a quarter as long as it ran, or
    // longer): work then takes longer than on a quiet machine.
    bool contended = false;
    // The kernel's account was there throughout; when it is not, `missing`
    // says what could not be read, and nothing may be judged on the rest.
    bool known = true;
    QString missing;
    // Where it slept at the looks, e.g. "nanosleep in hrtimer_nanosleep at 9
    // looks (own), poll in do_sys_poll at 2 looks (its event loop's)".
    QString looks;

    double ticks() const { return ranTicks + sleptTicks; }
};

// An interval in which the main thread was behind its timer: from when the
// timer was due to when it fired.
struct Behind
{
    qint64 fromNs = 0;
    qint64 toNs = 0;
};

// The program's own time within [fromNs, toNs] and within the `behind`
// intervals, as the samples show it. `onlineCpus`: the machine's processors.
Own ownIn(const QList<Sample> &samples, const QList<Behind> &behind, qint64 fromNs, qint64 toNs, int onlineCpus);

// How long, within [fromNs, toNs], threads other than the main thread may
// have been kept from running: the other threads' wait for a processor, the
// time the whole process was stopped, and the time the machine had more
// runnable tasks than processors. For judging a test's own threads (a
// simulator's reader), not the program.
double othersHeldTicks(const QList<Sample> &samples, qint64 fromNs, qint64 toNs, int onlineCpus);

// Readers of the kernel's files, on their text.
// The runnable tasks of a /proc/loadavg ("0.00 0.01 0.05 3/345 1234": 3);
// -1 when unreadable.
qint64 runnableOf(const QByteArray &loadavg);
// The fields of a /proc/<pid>/task/<tid>/schedstat: time on a processor,
// wait for one, how often it got one; -1 each when missing.
qint64 ranOf(const QByteArray &schedstat);
qint64 runDelayOf(const QByteArray &schedstat);
qint64 slicesOf(const QByteArray &schedstat);
// The state letter of a /proc/<pid>/task/<tid>/stat ('R', 'S', 'D', ...).
char stateOf(const QByteArray &stat);
// Its time in the kernel (stime), in ns; -1 when missing.
qint64 systemTimeOf(const QByteArray &stat);
// The time some task waited for memory, from /proc/pressure/memory ("some
// ... total=<us>"), in ns; -1 when missing.
qint64 memoryStallOf(const QByteArray &pressure);

// What is known of a file descriptor a call works on.
struct Descriptor
{
    bool known = false;
    bool nonBlocking = false; // O_NONBLOCK in its flags
    QByteArray target;        // what it is open on (a path, "pipe:[…]", …)
};
// The flags of a /proc/<pid>/fdinfo/<fd> ("flags:\t0104002"): whether
// O_NONBLOCK is set; -1 when unreadable.
int nonBlockingOf(const QByteArray &fdinfo);
// How the call in a /proc/<pid>/task/<tid>/syscall is counted when the
// thread sleeps in it (state S or D), with its name. `loopWait`: the test
// marked the thread as in its event loop's wait; `fd` tells about a
// descriptor the call names.
struct CallKind
{
    Call call = Call::None;
    QByteArray name; // e.g. "nanosleep", "write to /dev/pts/3 (non-blocking)"
};
CallKind callOf(const QByteArray &syscall, bool loopWait, const std::function<Descriptor(int fd)> &fd);

// Where the watcher reads the kernel's account (tests give files of their
// own).
struct KernelFiles
{
    QByteArray loadavg = "/proc/loadavg";
    QByteArray memoryPressure = "/proc/pressure/memory";
    QByteArray mainTask;  // the main thread's /proc/<pid>/task/<tid>
    QByteArray ownTask;   // the watcher thread's
    QByteArray tasks;     // the process's /proc/<pid>/task, with every thread
    QByteArray fds;       // the process's /proc/<pid>/fd
    QByteArray fdinfo;    // the process's /proc/<pid>/fdinfo
};
// Another thread of the process at a look.
struct Thread
{
    qint64 ns = 0;
    qint64 ranNs = -1;
    qint64 runDelayNs = -1;
    char state = '?';
};
// One look through `files`, taken at nowNs for a look due at dueNs.
// `loopMark` counts the main thread's entries into and exits from its event
// loop's wait (odd: in it; null: never marked), `openMark` the starts and
// ends of a port's opening (see PortOpening); they are read before and
// after the main thread's files, and the look is taken again when one
// changed, or when the thread ran meanwhile. A sleep while a port opens is
// not the program's own. `othersBefore` holds the other threads at
// the look before (by thread id) and is updated; what they waited since is
// othersWaitedNs.
Sample sampleOf(const KernelFiles &files, qint64 nowNs, qint64 dueNs, const std::atomic<unsigned> *loopMark,
                const std::atomic<unsigned> *openMark, QMap<QByteArray, Thread> *othersBefore);

// Marks the time the program opens a serial port, on the main thread (a
// test's recorder around the program's link holds one while the link
// opens): Qt's lock file for the port is written, synced and read back
// then, with the files it names, which beside heavy disk writers or under
// memory pressure waits for the disk. That opening is the port's own, not a
// sleep of the program's.
class PortOpening
{
public:
    PortOpening();
    ~PortOpening();
    PortOpening(const PortOpening &) = delete;
    PortOpening &operator=(const PortOpening &) = delete;
    // Odd while a port opens; counts every start and end.
    static const std::atomic<unsigned> &mark();
};

// Samples the machine on a thread of its own from construction to
// destruction.
class Watcher
{
public:
    // `loopMark` as for sampleOf(); it must outlive the watcher.
    explicit Watcher(const std::atomic<unsigned> *loopMark = nullptr);
    ~Watcher();
    Watcher(const Watcher &) = delete;
    Watcher &operator=(const Watcher &) = delete;

    // The looks so far, the last of them at toNs or later: waits for the
    // watcher's next look when the last one is older (call it after the
    // measurement, not while the main thread's lateness is being measured).
    QList<Sample> samplesThrough(qint64 toNs) const;
    Own ownIn(const QList<Sample> &samples, const QList<Behind> &behind, qint64 fromNs, qint64 toNs) const
    {
        return machineload::ownIn(samples, behind, fromNs, toNs, m_onlineCpus);
    }
    double othersHeldTicks(qint64 fromNs, qint64 toNs) const
    {
        return machineload::othersHeldTicks(samplesThrough(toNs), fromNs, toNs, m_onlineCpus);
    }

private:
    void run();

    int m_onlineCpus = 1;
    const std::atomic<unsigned> *m_loopMark = nullptr;
    KernelFiles m_files;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_looked;
    QList<Sample> m_samples;
    std::atomic<bool> m_stop{false};
    QMap<QByteArray, Thread> m_others;
    std::thread m_thread;
};

} // namespace machineload
