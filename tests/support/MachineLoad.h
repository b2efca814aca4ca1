#pragma once
// What the kernel shows of the program's main thread during a real-time
// test: the time it was the program's own. A test charges the program only
// with that; everything else the thread lost is the machine's.
//
// The rule, in three sentences. While the main thread is behind its timer,
// its own time is the time it ran and the time it slept in any call that is
// not known not to wait by design (SystemCalls.h), as far as the looks show
// it. Everything the kernel shows to be the machine's is not: a wait for a
// processor, a stop, a sleep in a call that does not wait by design (a
// kernel lock no thread of its own holds, the disk, a page read in), the
// event loop's wait, the lock file's disk work as a serial port opens, time
// in the kernel reclaiming memory, a lock whose holder the machine kept
// from running (tasks outside the process, or the quota; never its own
// busy threads or the processes it started). Where the kernel's account cannot tell the two apart (its work
// while the main thread itself is short of memory, time no look saw), a
// bound is not judged, and says why.
//
// As far as the looks show it: the time between two looks that saw it
// asleep in the same call with no run between is one sleep, all of it; two
// looks that saw it asleep in calls of its own with runs between, its timer
// overdue throughout, show it waking and sleeping again of its own accord
// (an event loop would have run the timer), but only for as long as two
// looks a period apart could leave unseen, and as the watcher waited for a
// processor or read its look meanwhile: what else happened between looks the watcher did not
// take (a stop, a page read, a kernel lock) was not seen: it is not
// charged, and where it could decide a bound, that bound is not judged.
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

#include "SystemCalls.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace machineload {

// One look at the main thread. A figure the kernel's files did not give is
// empty.
struct Sample
{
    qint64 ns = 0;     // when it was taken
    qint64 lateNs = 0; // how much later than asked the watcher woke for it
    qint64 tookNs = 0; // how long the look itself took to read
    std::optional<qint64> ranNs;         // the main thread's total time on a processor so far
    std::optional<qint64> runDelayNs;    // its total wait for a processor so far
    std::optional<qint64> slices;        // how often it got a processor so far
    std::optional<qint64> systemNs;      // of its time on a processor, how much it spent in the kernel so far
    std::optional<qint64> majorFaults;   // its page faults that read a page in, so far
    std::optional<qint64> minorFaults;   // its page faults that found the page in memory, so far
    // How often, so far, tasks on the machine reclaimed memory themselves
    // before they could allocate (/proc/vmstat: allocstall_* and
    // pgscan_direct, summed): it grows only while some task reclaims in
    // its own name.
    std::optional<qint64> directReclaim;
    std::optional<qint64> memoryStallNs; // how long, so far, some task on the machine waited for memory
    std::optional<qint64> memoryFullNs;  // how long, so far, every busy task on the machine waited for memory at once
    // How often, and how long, the process's CPU cgroup was throttled by
    // its quota so far (empty outside a cgroup with a quota).
    std::optional<qint64> groupThrottles;
    std::optional<qint64> groupThrottledNs;
    std::optional<qint64> ownRunDelayNs; // the watcher's own total wait for a processor so far, as the look began
    std::optional<qint64> ownRunDelayEndNs; // the same as the look ended
    // The watcher's own time on a processor as the look began and ended:
    // with its wait, what of the look's length was the watcher's own.
    std::optional<qint64> ownRanNs;
    std::optional<qint64> ownRanEndNs;
    // How long, since the look before, the process's other threads were kept
    // from running: their wait for a processor, their time seen runnable at
    // both looks without running, their time asleep on the disk or a kernel
    // lock at both looks, a new thread's whole wait.
    std::optional<qint64> othersWaitedNs;
    // Of that, what the machine explains, for the one thread that waited
    // longest (a lock has one holder): its sleep on the disk or a kernel
    // lock, and its wait for a processor as far as tasks outside the
    // process, or the quota's throttling, kept the processors from it (a
    // thread of its own kept waiting by the program's own busy threads is
    // the program's).
    std::optional<qint64> othersExcusedNs;
    bool othersRead = false;        // the other threads were read at this look (see sampleOf)
    bool threadsCameOrWent = false; // the process's threads were not the same as at the look before they were read
    // The look lost its race with the main thread three times (it ran, or
    // entered or left its event loop's wait, while its files were read),
    // and the call the last try read was not the one it was in after.
    bool raced = false;
    // Runnable tasks on the machine outside the program's process and the
    // processes it started (its child processes' work is its own).
    int runningOutside = 0;
    char state = '?';               // the main thread's state ('R', 'S', 'D', ...)
    Call call = Call::None;         // the call it sleeps in, as counted
    QByteArray what;                // that call and where it sleeps, e.g. "nanosleep in hrtimer_nanosleep"
    QByteArray callLine;            // the call with its arguments, as the kernel shows it (to tell two calls apart)
    QByteArray others;              // the other threads' names and states, e.g. "4243(QThread):S 4250(watcher):R "
};

// What the looks saw the main thread doing, and whose that was: one line
// of a reason ("nanosleep in hrtimer_nanosleep (its own) at 12 looks").
struct Seen
{
    QByteArray what;
    QByteArray whose; // "its own", "the machine's", ... (empty when running)
    int looks = 0;
};

// The program's own time in an interval, while its main thread was behind
// its timer: the sums; ownWords() puts them into words.
struct Own
{
    double ranTicks = 0; // it ran: its own work
    // It ran in the kernel while the machine was short of memory, no longer
    // than some task waited for memory meanwhile: reclaiming memory for the
    // machine (not in ranTicks).
    double reclaimTicks = 0;
    double sleptTicks = 0; // it slept in calls of its own
    // How long some task on the machine waited for memory, and how long the
    // thread was behind, in the interval.
    double memoryWaitTicks = 0;
    double behindTicks = 0;
    // Its page faults that read a page in, the looks that saw it waiting
    // for a page outside any call, and how long every busy task on the
    // machine waited for memory at once.
    qint64 majorFaults = 0;
    int pageWaitLooks = 0;
    // Its page faults (either kind) between looks while tasks on the
    // machine reclaimed memory themselves: each may have reclaimed, or
    // waited for a page the churn evicted, in its name, and for how long
    // the kernel's files do not show (delay accounting is not read).
    qint64 faultsInReclaim = 0;
    double memoryFullTicks = 0;
    // While the main thread itself was short of memory (it read pages in,
    // or waited for one, while some task waited for memory a tenth of the
    // time or more; or every task waited at once that long; or it faulted
    // while tasks reclaimed memory themselves), the kernel's
    // split of its time into its own work and the kernel's reclaim is
    // sampled, not measured: how much of ranTicks was its own is not known,
    // anything from none to all of it. Memory short elsewhere on the
    // machine (kswapd, another program's reclaim) leaves it known.
    bool workKnown = true;
    // Time behind its timer that no look saw: between two looks farther
    // apart than two periods with runs between, the time not shown as its
    // run, its wait for a processor, a stop or a sleep of its own. It may
    // have been its own sleep; unseenLooksNs is how far apart those looks
    // were at most.
    double unseenTicks = 0;
    qint64 unseenLooksNs = 0;
    // Tasks outside the program's process waited for a processor meanwhile
    // (more runnable than the machine's processors at half the looks or
    // more, or the thread itself waiting for a processor a quarter as long
    // as it ran, or longer, while some did): work then takes longer than on
    // a quiet machine.
    bool contended = false;
    // The kernel's account was there throughout; when it is not, `missing`
    // says what could not be read, and nothing may be judged on the rest.
    bool known = true;
    QString missing;
    // What the looks saw, the most frequent first.
    QList<Seen> seen;
};

// What the looks saw, in words: "nanosleep in hrtimer_nanosleep (its own)
// at 9 looks, poll in do_sys_poll (the machine's: a late wake-up) at 2 looks".
QString looksText(const Own &own);
// Why the work was not known, in words: "the main thread was short of
// memory: it read 3 pages in and waited for one at 2 looks, while some task
// waited for memory 8.1 of the 12.0 ticks ...".
QString workUnknownText(const Own &own);
// Why time behind was not seen, in words: "the watcher's looks were up to
// 40.0 ms apart (it was kept from a processor, or the process was stopped),
// and 2.1 ticks behind no look saw".
QString unseenText(const Own &own);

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

// Readers of the kernel's files, on their text; empty when a figure is
// missing.
// The runnable tasks of a /proc/loadavg ("0.00 0.01 0.05 3/345 1234": 3).
std::optional<qint64> runnableOf(const QByteArray &loadavg);
// The fields of a /proc/<pid>/task/<tid>/schedstat: time on a processor,
// wait for one, how often it got one.
std::optional<qint64> ranOf(const QByteArray &schedstat);
std::optional<qint64> runDelayOf(const QByteArray &schedstat);
std::optional<qint64> slicesOf(const QByteArray &schedstat);
// The state letter of a /proc/<pid>/task/<tid>/stat ('R', 'S', 'D', ...;
// '?' when missing).
char stateOf(const QByteArray &stat);
// Its time in the kernel (stime), in ns.
std::optional<qint64> systemTimeOf(const QByteArray &stat);
// Its page faults that read a page in (majflt).
std::optional<qint64> majorFaultsOf(const QByteArray &stat);
// Its page faults that found the page in memory (minflt).
std::optional<qint64> minorFaultsOf(const QByteArray &stat);
// The machine's direct reclaim so far, from /proc/vmstat: allocstall_*
// and pgscan_direct summed.
std::optional<qint64> directReclaimOf(const QByteArray &vmstat);
// The time some task waited for memory, from /proc/pressure/memory ("some
// ... total=<us>"), in ns.
std::optional<qint64> memoryStallOf(const QByteArray &pressure);
// The time every busy task waited for memory at once ("full ...").
std::optional<qint64> memoryFullOf(const QByteArray &pressure);
// How often, and how long in ns, a CPU cgroup was throttled, from its
// cpu.stat ("nr_throttled", and "throttled_time" in ns or "throttled_usec").
std::optional<qint64> throttlesOf(const QByteArray &cpuStat);
std::optional<qint64> throttledOf(const QByteArray &cpuStat);
// The cpu.stat of the CPU cgroup a /proc/self/cgroup names, under the
// cgroup folder `root` (cgroup v1's cpu controller, else v2's); empty when
// none is named.
QByteArray cpuStatPathOf(const QByteArray &procCgroup, const QByteArray &root = "/sys/fs/cgroup");
// Whether a /proc/<pid>/fdinfo/<fd> ("flags:\t0104002") has O_NONBLOCK set.
std::optional<bool> nonBlockingOf(const QByteArray &fdinfo);

// Whether the kernel's account of system calls speaks this program's: a
// thread's own /proc/<pid>/task/<tid>/syscall, read by that thread with
// read(), whose number here is `readNr`, shows that call. Under a user-mode
// emulator (qemu-user running a program built for another processor) the
// kernel shows the emulator's own calls by its machine's numbers, and which
// call the main thread sleeps in cannot be told: then the reason, in words;
// empty when the account speaks this program's calls, or when the text gives
// no number at all (a missing file is reported where it is read).
QString foreignCallsOf(const QByteArray &ownSyscall, long readNr);
// The same, checked once for this process on the system's files.
QString foreignCalls();

// What a look reads the kernel's files through: the system's files, or in
// a test texts of its own (a unit test touches no disk).
class FileSource
{
public:
    virtual ~FileSource() = default;
    // A whole small file, or empty.
    virtual QByteArray read(const QByteArray &path) const = 0;
    // What a symbolic link points to, or empty.
    virtual QByteArray linkTarget(const QByteArray &path) const = 0;
    // Whether the path leads to a regular file.
    virtual bool isRegularFile(const QByteArray &path) const = 0;
    // The names in a folder, "." and ".." left out.
    virtual QList<QByteArray> entries(const QByteArray &folder) const = 0;
};
// The system's files.
const FileSource &systemFiles();

// Where the watcher reads the kernel's account (tests give texts of their
// own).
struct KernelFiles
{
    const FileSource *source = &systemFiles();
    // The other threads' names are read only for the stall log.
    bool threadNames = false;
    QByteArray loadavg = "/proc/loadavg";
    QByteArray memoryPressure = "/proc/pressure/memory";
    QByteArray vmstat = "/proc/vmstat";
    QByteArray cpuStat; // the process's CPU cgroup's cpu.stat, when it has one
    QByteArray mainTask;  // the main thread's /proc/<pid>/task/<tid>
    QByteArray ownTask;   // the watcher thread's
    QByteArray tasks;     // the process's /proc/<pid>/task, with every thread
    QByteArray fds;       // the process's /proc/<pid>/fd
    QByteArray fdinfo;    // the process's /proc/<pid>/fdinfo
    QByteArray processes = "/proc"; // where the processes it started are found, by pid
};
// Another thread of the process at a look.
struct Thread
{
    qint64 ns = 0;
    std::optional<qint64> ranNs;
    std::optional<qint64> runDelayNs;
    char state = '?';
    Call call = Call::None; // the call it sleeps in, as counted for the main thread
};
// The other threads as a look last read them.
struct Others
{
    QMap<QByteArray, Thread> threads; // by thread id
    std::optional<qint64> watcherRunDelayNs; // the watcher's own wait for a processor then
    int runnable = 0;                 // how many of them, and of its child processes' threads, were runnable
    int runningOutside = 0;           // the tasks outside runnable then
    std::optional<qint64> groupThrottles; // its CPU cgroup's throttling count then
};
// One look through `files`, taken at nowNs for a look due at dueNs.
// `loopMark` counts the main thread's entries into and exits from its event
// loop's wait (odd: in it; null: never marked), `openMark` the starts and
// ends of a port's opening (see PortOpening); they are read before and
// after the main thread's files, and the look is taken again when one
// changed, or when the thread ran meanwhile (three tries at most).
// The other threads are read when `everyThread`, or when their state can
// matter: the main thread waits on a lock (a futex, a file lock), or sleeps
// in state D in a call on a file (a thread of its own may hold that file).
// `othersBefore` holds them as last read (by thread id) and is updated;
// what they were kept from running since is othersWaitedNs.
Sample sampleOf(const KernelFiles &files, qint64 nowNs, qint64 dueNs, const std::atomic<unsigned> *loopMark,
                const std::atomic<unsigned> *openMark, Others *othersBefore,
                bool everyThread = true);

// Marks the time the program opens a serial port, on the main thread (a
// test's recorder around the program's link holds one while the link
// opens): Qt's lock file for the port is written, synced and read back
// then, with the files it names, which beside heavy disk writers or under
// memory pressure waits for the disk. A wait on the disk (state D) in that
// work (open, read, write, sync, unlink) is the port's own; any other wait
// in the opening (a poll, a sleep, a lock) stays the program's.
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
    // Where the kernel's account does not speak the program's system calls
    // (foreignCalls()), nothing of it is known.
    Own ownIn(const QList<Sample> &samples, const QList<Behind> &behind, qint64 fromNs, qint64 toNs) const
    {
        Own out = machineload::ownIn(samples, behind, fromNs, toNs, m_onlineCpus);
        if (!m_foreignCalls.isEmpty()) {
            out.known = false;
            out.missing = m_foreignCalls;
        }
        return out;
    }
    double othersHeldTicks(qint64 fromNs, qint64 toNs) const
    {
        return machineload::othersHeldTicks(samplesThrough(toNs), fromNs, toNs, m_onlineCpus);
    }

private:
    void run();

    int m_onlineCpus = 1;
    QString m_foreignCalls;
    const std::atomic<unsigned> *m_loopMark = nullptr;
    KernelFiles m_files;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_looked;
    QList<Sample> m_samples;
    std::atomic<bool> m_stop{false};
    Others m_others;
    int m_looks = 0;
    std::thread m_thread;
};

} // namespace machineload
