#include "MachineLoad.h"

#include "framework/Ticks.h"

#include <QDir>
#include <QList>
#include <QStringList>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace machineload {

namespace {

// How often the watcher looks.
constexpr qint64 kPeriodNs = 2000000;
// A watcher wakes this much later than asked, beyond its own wait for a
// processor, only when every thread of the process was held (a stop).
constexpr qint64 kStoppedNs = 2000000;
// Between two looks that saw the main thread asleep in calls of its own with
// runs between, no more is known to be its own sleep than two looks a
// period apart could leave unseen, and the time the watcher waited for a
// processor meanwhile.
constexpr qint64 kSeenBetweenLooksNs = 2 * kPeriodNs;
// The machine is short of memory while some task waits for memory this
// share of the time or more.
constexpr double kMemoryShortShare = 0.1;
// The other threads are read at every this many looks at least.
constexpr int kOthersEvery = 8;

std::optional<qint64> field(const QByteArray &text, int index)
{
    const QList<QByteArray> f = text.trimmed().split(' ');
    bool ok = false;
    const qint64 v = f.size() >= 3 ? f.value(index).toLongLong(&ok) : 0;
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

// How much of [begin, end] lies in [from, to].
qint64 overlap(qint64 begin, qint64 end, qint64 from, qint64 to)
{
    return std::max<qint64>(0, std::min(end, to) - std::max(begin, from));
}

using framework::kNsPerTick;

} // namespace

namespace {
class SystemFiles final : public FileSource
{
public:
    QByteArray read(const QByteArray &path) const override
    {
        if (path.isEmpty())
            return {};
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            return {};
        QByteArray out;
        char buffer[8192];
        for (;;) {
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got <= 0)
                break;
            out.append(buffer, got);
        }
        ::close(fd);
        return out;
    }
    QByteArray linkTarget(const QByteArray &path) const override
    {
        char buffer[4096];
        const ssize_t got = ::readlink(path.constData(), buffer, sizeof buffer);
        return got > 0 ? QByteArray(buffer, got) : QByteArray();
    }
    bool isRegularFile(const QByteArray &path) const override
    {
        struct stat st {};
        return ::stat(path.constData(), &st) == 0 && S_ISREG(st.st_mode);
    }
    QList<QByteArray> entries(const QByteArray &folder) const override
    {
        QList<QByteArray> out;
        for (const QString &name : QDir(QString::fromLocal8Bit(folder)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
            out << name.toLocal8Bit();
        return out;
    }
};
} // namespace

const FileSource &systemFiles()
{
    static const SystemFiles files;
    return files;
}

std::optional<qint64> runnableOf(const QByteArray &loadavg)
{
    const QList<QByteArray> f = loadavg.trimmed().split(' ');
    if (f.size() < 4 || !f[3].contains('/'))
        return {};
    bool ok = false;
    const qint64 v = f[3].left(f[3].indexOf('/')).toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

std::optional<qint64> ranOf(const QByteArray &schedstat)
{
    return field(schedstat, 0);
}

std::optional<qint64> runDelayOf(const QByteArray &schedstat)
{
    return field(schedstat, 1);
}

std::optional<qint64> slicesOf(const QByteArray &schedstat)
{
    return field(schedstat, 2);
}

char stateOf(const QByteArray &stat)
{
    // "pid (comm) S ...": comm may hold spaces and parentheses.
    const qsizetype close = stat.lastIndexOf(')');
    return close >= 0 && close + 2 < stat.size() ? stat.at(close + 2) : '?';
}

namespace {
// A field of a /proc/<pid>/task/<tid>/stat counted after "(comm) ": 0 is the
// state, then ppid, pgrp, session, tty, tpgid, flags, minflt, cminflt,
// majflt (9), cmajflt, utime, stime (12), ...
std::optional<qint64> statField(const QByteArray &stat, int index)
{
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return {};
    const QList<QByteArray> f = stat.mid(close + 2).split(' ');
    bool ok = false;
    const qint64 v = f.value(index).toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}
} // namespace

std::optional<qint64> systemTimeOf(const QByteArray &stat)
{
    const std::optional<qint64> ticks = statField(stat, 12);
    const long hz = ::sysconf(_SC_CLK_TCK);
    if (!ticks || hz <= 0)
        return {};
    return *ticks * (1000000000 / hz);
}

std::optional<qint64> majorFaultsOf(const QByteArray &stat)
{
    return statField(stat, 9);
}

std::optional<qint64> minorFaultsOf(const QByteArray &stat)
{
    return statField(stat, 7);
}

std::optional<qint64> directReclaimOf(const QByteArray &vmstat)
{
    std::optional<qint64> sum;
    for (const QByteArray &line : vmstat.split('\n')) {
        if (!line.startsWith("allocstall_") && !line.startsWith("pgscan_direct "))
            continue;
        bool ok = false;
        const qint64 v = line.mid(line.indexOf(' ') + 1).trimmed().toLongLong(&ok);
        if (ok)
            sum = sum.value_or(0) + v;
    }
    return sum;
}

namespace {
std::optional<qint64> pressureTotalOf(const QByteArray &pressure, const QByteArray &kind)
{
    for (const QByteArray &line : pressure.split('\n')) {
        if (!line.startsWith(kind + ' '))
            continue;
        const qsizetype at = line.indexOf("total=");
        if (at < 0)
            return {};
        bool ok = false;
        const qint64 us = line.mid(at + 6).trimmed().toLongLong(&ok);
        return ok ? std::optional<qint64>(us * 1000) : std::nullopt;
    }
    return {};
}
} // namespace

std::optional<qint64> memoryStallOf(const QByteArray &pressure)
{
    return pressureTotalOf(pressure, "some");
}

std::optional<qint64> memoryFullOf(const QByteArray &pressure)
{
    return pressureTotalOf(pressure, "full");
}

namespace {
std::optional<qint64> cpuStatField(const QByteArray &cpuStat, const QByteArray &name)
{
    for (const QByteArray &line : cpuStat.split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() != 2 || f[0] != name)
            continue;
        bool ok = false;
        const qint64 v = f[1].toLongLong(&ok);
        return ok ? std::optional<qint64>(v) : std::nullopt;
    }
    return {};
}
} // namespace

std::optional<qint64> throttlesOf(const QByteArray &cpuStat)
{
    return cpuStatField(cpuStat, "nr_throttled");
}

std::optional<qint64> throttledOf(const QByteArray &cpuStat)
{
    if (const std::optional<qint64> ns = cpuStatField(cpuStat, "throttled_time"))
        return ns;
    if (const std::optional<qint64> us = cpuStatField(cpuStat, "throttled_usec"))
        return *us * 1000;
    return {};
}

QByteArray cpuStatPathOf(const QByteArray &procCgroup, const QByteArray &root)
{
    QByteArray unified;
    for (const QByteArray &line : procCgroup.split('\n')) {
        const QList<QByteArray> f = line.split(':');
        if (f.size() < 3)
            continue;
        const QByteArray path = line.mid(f[0].size() + f[1].size() + 2).trimmed();
        if (path.contains("/../") || path.endsWith("/.."))
            continue;
        if (f[1].split(',').contains("cpu"))
            return root + '/' + f[1] + (path == "/" ? QByteArray() : path) + "/cpu.stat";
        if (f[1].isEmpty())
            unified = root + (path == "/" ? QByteArray() : path) + "/cpu.stat";
    }
    return unified;
}

std::optional<bool> nonBlockingOf(const QByteArray &fdinfo)
{
    for (const QByteArray &line : fdinfo.split('\n')) {
        if (!line.startsWith("flags:"))
            continue;
        bool ok = false;
        const qulonglong flags = line.mid(6).trimmed().toULongLong(&ok, 8);
        return ok ? std::optional<bool>((flags & O_NONBLOCK) != 0) : std::nullopt;
    }
    return {};
}

Sample sampleOf(const KernelFiles &files, qint64 nowNs, qint64 dueNs, const std::atomic<unsigned> *loopMark,
                const std::atomic<unsigned> *openMark, Others *othersBefore, bool everyThread)
{
    const FileSource &source = *files.source;
    Sample s;
    s.ns = nowNs;
    s.lateNs = std::max<qint64>(0, nowNs - dueNs);
    // The watcher's own wait for a processor as the look begins: what it
    // waited between looks is told apart from the look's own length.
    if (!files.ownTask.isEmpty()) {
        const QByteArray own = source.read(files.ownTask + "/schedstat");
        s.ownRunDelayNs = runDelayOf(own);
        s.ownRanNs = ranOf(own);
    }
    const auto descriptor = [&](int fd) {
        Descriptor d;
        if (fd < 0 || files.fds.isEmpty())
            return d;
        const QByteArray number = QByteArray::number(fd);
        const QByteArray path = files.fds + '/' + number;
        d.target = source.linkTarget(path);
        const std::optional<bool> nonBlocking = nonBlockingOf(source.read(files.fdinfo + '/' + number));
        d.known = !d.target.isEmpty() && nonBlocking.has_value();
        d.nonBlocking = nonBlocking.value_or(false);
        d.regularFile = source.isRegularFile(path);
        return d;
    };
    // The regular file the main thread sleeps on in state D in a call that
    // does not wait by design.
    QByteArray mainTarget;
    bool othersMatter = false;
    if (!files.mainTask.isEmpty()) {
        // The thread's files are read one after the other: the look holds
        // only when it did not run, nor enter or leave its event loop's
        // wait, while they were read. After three tries the last one
        // stands, with the marks as they were after it, when the thread is
        // back in the call it read.
        for (int attempt = 0;; ++attempt) {
            const unsigned markBefore = loopMark ? loopMark->load() : 0;
            const unsigned openBefore = openMark ? openMark->load() : 0;
            const std::optional<qint64> slicesBefore = slicesOf(source.read(files.mainTask + "/schedstat"));
            const QByteArray stat = source.read(files.mainTask + "/stat");
            const char state = stateOf(stat);
            const QByteArray syscall = source.read(files.mainTask + "/syscall").trimmed();
            const QByteArray wchan = source.read(files.mainTask + "/wchan").trimmed();
            const unsigned markAfter = loopMark ? loopMark->load() : 0;
            const unsigned openAfter = openMark ? openMark->load() : 0;
            const QByteArray schedstat = source.read(files.mainTask + "/schedstat");
            s.ranNs = ranOf(schedstat);
            s.runDelayNs = runDelayOf(schedstat);
            s.slices = slicesOf(schedstat);
            s.systemNs = systemTimeOf(stat);
            s.majorFaults = majorFaultsOf(stat);
            s.minorFaults = minorFaultsOf(stat);
            s.state = state;
            s.call = Call::None;
            s.callLine.clear();
            s.what = state == 'R' ? "running or runnable" : state == 'T' || state == 't' ? "stopped" : "?";
            const bool raced = markBefore != markAfter || openBefore != openAfter || slicesBefore != s.slices;
            if (raced && attempt < 2)
                continue;
            if (raced) {
                // Lost three times: the call read stands when the thread is
                // back in it, with its counters as read after that (until
                // it next runs, it stays in the call it is in). Otherwise
                // the look keeps no call, and the pair across it is judged
                // on the looks either side.
                const QByteArray again = source.read(files.mainTask + "/syscall").trimmed();
                const char stateAgain = stateOf(source.read(files.mainTask + "/stat"));
                const QByteArray schedstatAgain = source.read(files.mainTask + "/schedstat");
                if (again != syscall || stateAgain != state || (state != 'S' && state != 'D')) {
                    s.raced = true;
                    break;
                }
                s.ranNs = ranOf(schedstatAgain);
                s.runDelayNs = runDelayOf(schedstatAgain);
                s.slices = slicesOf(schedstatAgain);
            }
            if (state == 'S' || state == 'D') {
                const bool inLoop = ((raced ? markAfter : markBefore) & 1) != 0;
                const bool opening = ((raced ? openAfter : openBefore) & 1) != 0;
                const CallKind kind = callOf(syscall, state, inLoop, descriptor);
                s.call = kind.call;
                s.callLine = syscall;
                s.what = kind.name + (wchan.isEmpty() || wchan == "0" ? QByteArray() : " in " + wchan)
                    + (state == 'D' ? " (state D)" : "");
                // As a port opens, Qt's work on its lock file (and the files
                // the lock file names) waits on the disk: the port's.
                if (opening && state == 'D' && kind.lockFileWork && s.call != Call::NotOwn) {
                    s.call = Call::NotOwn;
                    s.what += " as the port opens";
                }
                // A lock of its own: whether its holder was kept from
                // running shows in the other threads. A file it sleeps on
                // in state D: a thread of its own may hold it.
                const QByteArray name = kind.name;
                if (state == 'D' && s.call == Call::NotOwn && kind.regularFile)
                    mainTarget = kind.target;
                othersMatter = s.call == Call::OwnLock || name.startsWith("flock") || name.startsWith("fcntl F_")
                    || !mainTarget.isEmpty();
            }
            break;
        }
    }
    const QByteArray pressure = source.read(files.memoryPressure);
    s.memoryStallNs = memoryStallOf(pressure);
    s.directReclaim = directReclaimOf(source.read(files.vmstat));
    s.memoryFullNs = memoryFullOf(pressure);
    if (!files.cpuStat.isEmpty()) {
        const QByteArray cpuStat = source.read(files.cpuStat);
        s.groupThrottles = throttlesOf(cpuStat);
        s.groupThrottledNs = throttledOf(cpuStat);
    }
    const std::optional<qint64> runnable = runnableOf(source.read(files.loadavg));
    if (!files.tasks.isEmpty() && othersBefore && (everyThread || othersMatter)) {
        s.othersRead = true;
        Others now;
        bool sameFile = false;
        const QList<QByteArray> tids = source.entries(files.tasks);
        for (const QByteArray &tid : tids) {
            const QByteArray path = files.tasks + '/' + tid;
            if (path == files.mainTask || path == files.ownTask)
                continue;
            const QByteArray schedstat = source.read(path + "/schedstat");
            Thread t;
            t.ns = nowNs;
            t.ranNs = ranOf(schedstat);
            t.runDelayNs = runDelayOf(schedstat);
            t.state = stateOf(source.read(path + "/stat"));
            if (t.state == 'D' || (!mainTarget.isEmpty() && t.state == 'S')) {
                const CallKind kind = callOf(source.read(path + "/syscall").trimmed(), t.state, false, descriptor);
                t.call = kind.call;
                sameFile = sameFile || (!mainTarget.isEmpty() && kind.target == mainTarget);
            }
            now.runnable += t.state == 'R' ? 1 : 0;
            if (t.runDelayNs)
                now.threads.insert(tid, t);
            s.others += tid + (files.threadNames ? '(' + source.read(path + "/comm").trimmed() + ')' : QByteArray())
                + ':' + t.state + ' ';
        }
        // The processes it started, and theirs, are the program's own: their
        // runnable threads are not tasks outside it. (A look reads a few
        // hundred of their threads at most.)
        {
            QList<QByteArray> pending;
            for (const QByteArray &tid : tids)
                pending << source.read(files.tasks + '/' + tid + "/children").simplified().split(' ');
            int read = 0;
            while (!pending.isEmpty() && read < 256) {
                const QByteArray pid = pending.takeFirst();
                if (pid.isEmpty())
                    continue;
                const QByteArray taskFolder = files.processes + '/' + pid + "/task";
                for (const QByteArray &tid : source.entries(taskFolder)) {
                    ++read;
                    now.runnable += stateOf(source.read(taskFolder + '/' + tid + "/stat")) == 'R' ? 1 : 0;
                    pending << source.read(taskFolder + '/' + tid + "/children").simplified().split(' ');
                }
            }
        }
        // A thread of its own in a call on the same file, or running since
        // the threads were last read, may hold the kernel lock the main
        // thread waits for on its file: that wait is its own.
        bool othersRan = false;
        for (auto it = now.threads.cbegin(); it != now.threads.cend(); ++it) {
            const auto before = othersBefore->threads.constFind(it.key());
            othersRan = othersRan
                || (it->state == 'R' && before != othersBefore->threads.cend() && it->ranNs && before->ranNs
                    && *it->ranNs > *before->ranNs);
        }
        if (!mainTarget.isEmpty() && (sameFile || othersRan)) {
            s.call = Call::Own;
            s.what += sameFile ? " (a thread of its own in a call on the same file)"
                               : " (a thread of its own running meanwhile)";
        }
        // Each thread's wait since they were last read: for a processor,
        // and asleep on the disk or a kernel lock.
        qint64 waitedNs = 0;
        QList<std::pair<qint64, qint64>> waits; // for a processor, on the disk
        for (auto it = now.threads.cbegin(); it != now.threads.cend(); ++it) {
            const auto before = othersBefore->threads.constFind(it.key());
            if (before == othersBefore->threads.cend()) {
                // A thread new since they were last read: all of its wait so far.
                s.threadsCameOrWent = true;
                waitedNs += *it->runDelayNs;
                waits.append({*it->runDelayNs, 0});
                continue;
            }
            // Its wait for a processor as the counter shows it, or, where
            // more, the time it was seen runnable at both looks but did not
            // run (the counter shows a wait only once it ends, and a thread
            // may end before it shows), or asleep at both looks on the disk
            // or a kernel lock without running.
            qint64 waited = std::max<qint64>(0, *it->runDelayNs - before->runDelayNs.value_or(*it->runDelayNs));
            const bool stillSince = it->ranNs && before->ranNs && *it->ranNs == *before->ranNs;
            const qint64 still =
                it->ranNs && before->ranNs ? (it->ns - before->ns) - std::max<qint64>(0, *it->ranNs - *before->ranNs) : 0;
            qint64 onDisk = 0;
            if (it->state == 'R' && before->state == 'R' && it->ranNs && before->ranNs)
                waited = std::max(waited, still);
            else if (stillSince && it->state == 'D' && before->state == 'D' && it->call == Call::NotOwn
                     && before->call == Call::NotOwn)
                onDisk = still;
            waitedNs += std::max(waited, onDisk);
            waits.append({waited, onDisk});
        }
        for (auto it = othersBefore->threads.cbegin(); it != othersBefore->threads.cend(); ++it)
            if (!now.threads.contains(it.key()))
                s.threadsCameOrWent = true;
        // The watcher is a thread of the process too, and may hold a lock
        // the main thread waits for (the allocator's, say, as the main
        // thread forks): its wait for a processor counts with the others'.
        if (s.ownRunDelayNs && othersBefore->watcherRunDelayNs) {
            const qint64 watcher = std::max<qint64>(0, *s.ownRunDelayNs - *othersBefore->watcherRunDelayNs);
            waitedNs += watcher;
            waits.append({watcher, 0});
        }
        now.watcherRunDelayNs = s.ownRunDelayNs;
        s.othersWaitedNs = waitedNs;
        // Whose the waits for a processor were: on a machine where nothing
        // outside ran, its own busy threads (or its child processes) kept
        // its threads waiting; beside tasks outside, those explain the
        // share of the processors they took; the quota's throttling
        // explains all of it.
        const int ownRunnable = (s.state == 'R' ? 1 : 0) + now.runnable;
        const int outsideNow = runnable ? int(std::max<qint64>(0, *runnable - 1 - ownRunnable)) : 0;
        const int outside = std::max(outsideNow, othersBefore->runningOutside);
        const bool throttled = s.groupThrottles && othersBefore->groupThrottles
            && *s.groupThrottles > *othersBefore->groupThrottles;
        const double share = throttled ? 1.0
            : outside == 0             ? 0.0
                                       : std::min(1.0, double(outside) / double(std::max(1, outside + ownRunnable - 1)));
        qint64 excused = 0;
        for (const auto &[processor, disk] : waits)
            excused = std::max(excused, qint64(share * double(processor)) + disk);
        s.othersExcusedNs = excused;
        now.runningOutside = outsideNow;
        now.groupThrottles = s.groupThrottles;
        *othersBefore = now;
    }
    int ownRunnable = s.state == 'R' ? 1 : 0;
    if (othersBefore)
        ownRunnable += othersBefore->runnable;
    // The watcher itself is running as it reads; the program's own runnable
    // threads are not tasks outside it.
    if (runnable)
        s.runningOutside = int(std::max<qint64>(0, *runnable - 1 - ownRunnable));
    if (!files.ownTask.isEmpty()) {
        const QByteArray own = source.read(files.ownTask + "/schedstat");
        s.ownRunDelayEndNs = runDelayOf(own);
        s.ownRanEndNs = ranOf(own);
    }
    return s;
}

namespace {

bool isOwn(Call c)
{
    return c == Call::Own || c == Call::OwnLock;
}

// The watcher's own part of a look's length: its time on a processor and
// its wait for one while it read (a stop in the middle of a look is not).
qint64 lookOwnNs(const Sample &a)
{
    if (!a.ownRanNs || !a.ownRanEndNs || !a.ownRunDelayNs || !a.ownRunDelayEndNs)
        return a.tookNs;
    return std::min(a.tookNs, std::max<qint64>(0, *a.ownRanEndNs - *a.ownRanNs)
                                  + std::max<qint64>(0, *a.ownRunDelayEndNs - *a.ownRunDelayNs));
}

// How long the watcher read the look `a` beyond its wait for a processor
// meanwhile (which the watcher's wait between two looks holds).
qint64 lookReadNs(const Sample &a)
{
    if (!a.ownRunDelayNs || !a.ownRunDelayEndNs)
        return a.tookNs;
    return std::max<qint64>(0, a.tookNs - std::max<qint64>(0, *a.ownRunDelayEndNs - *a.ownRunDelayNs));
}

// The time in (a, b] when the whole process was stopped: the watcher woke
// later than asked by more than its own reading of the look before overran
// the period and it then waited for a processor; the stop ends as it wakes,
// just before b.
qint64 stoppedBefore(const Sample &a, const Sample &b)
{
    if (b.lateNs < kStoppedNs || !b.ownRunDelayNs)
        return 0;
    const std::optional<qint64> since = a.ownRunDelayEndNs ? a.ownRunDelayEndNs : a.ownRunDelayNs;
    if (!since)
        return 0;
    const qint64 waited = std::max<qint64>(0, *b.ownRunDelayNs - *since);
    const qint64 overran = std::max<qint64>(0, a.ns + lookOwnNs(a) - (b.ns - b.lateNs));
    const qint64 stopped = b.lateNs - overran - waited;
    return stopped < kStoppedNs ? 0 : std::min(stopped, b.ns - a.ns);
}

// Two looks with the main thread's account complete.
bool accounted(const Sample &a, const Sample &b)
{
    return a.ranNs && b.ranNs && a.runDelayNs && b.runDelayNs && a.slices && b.slices && a.ownRunDelayNs
        && b.ownRunDelayNs;
}

// Whether something could have kept a thread of the process from running
// between two looks: more tasks outside the process runnable than the
// machine has processors.
bool crowded(const Sample &a, const Sample &b, int onlineCpus)
{
    return a.runningOutside >= onlineCpus || b.runningOutside >= onlineCpus;
}

// Of the looks in a lock wait (the main thread asleep in the same futex at
// looks i-1 … end, not running between), how much of the wait between each
// two of them its holder may have been kept from running: a holder kept
// from running shows its wait only once it runs again to let the lock go,
// so what the other threads waited from the look before the wait to the
// look after it ends, as far as the machine explains it, is spread over
// the wait. A pair of looks between which a thread came or went may have
// held the lock in a thread no look saw: its wait is excused only when the
// machine was crowded then (a thread kept from running by its own
// process's waits shows in them).
QList<double> lockExcuses(const QList<Sample> &samples, int onlineCpus)
{
    QList<double> out(samples.size(), 0.0);
    const auto sameLock = [&](qsizetype k) {
        return samples[k - 1].call == Call::OwnLock && samples[k].call == Call::OwnLock
            && samples[k - 1].callLine == samples[k].callLine && samples[k - 1].slices == samples[k].slices;
    };
    for (qsizetype i = 1; i < samples.size();) {
        if (!sameLock(i)) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end + 1 < samples.size() && sameLock(end + 1))
            ++end;
        qint64 waited = 0;
        for (qsizetype k = i; k <= std::min(end + 1, samples.size() - 1); ++k)
            waited += samples[k].othersExcusedNs.value_or(0);
        const qint64 span = samples[end].ns - samples[i - 1].ns;
        for (qsizetype k = i; k <= end; ++k)
            out[k] = samples[k].threadsCameOrWent && crowded(samples[k - 1], samples[k], onlineCpus)
                ? 1.0
                : span > 0 ? std::min(1.0, double(waited) / double(span)) : 0.0;
        i = end + 1;
    }
    return out;
}

QByteArray whoseOf(Call c)
{
    switch (c) {
    case Call::Own:
    case Call::OwnLock:
        return "its own";
    case Call::Loop:
        return "the machine's: a late wake-up";
    case Call::NotOwn:
        return "the machine's";
    case Call::None:
        break;
    }
    return {};
}

} // namespace

Own ownIn(const QList<Sample> &allSamples, const QList<Behind> &behind, qint64 fromNs, qint64 toNs, int onlineCpus)
{
    Own out;
    // A look that lost its race with the main thread and kept no call says
    // nothing: the pair across it is judged on the looks on either side.
    QList<Sample> samples;
    for (qsizetype i = 0; i < allSamples.size(); ++i)
        if (!allSamples[i].raced || i == 0 || i + 1 == allSamples.size())
            samples << allSamples[i];
    double ran = 0, slept = 0, waited = 0, kernel = 0, memoryStall = 0, memoryFull = 0, behindNs = 0, unseen = 0;
    bool reclaimKnown = true, complete = true;
    int looksInside = 0, crowdedLooks = 0, othersRunnable = 0;
    const bool covered = !samples.isEmpty() && samples.constFirst().ns <= fromNs && samples.constLast().ns >= toNs;
    QMap<QByteArray, int> seen;
    QMap<QByteArray, QByteArray> whose;
    const QList<double> lockExcuse = lockExcuses(samples, onlineCpus);
    // A wait for a processor shows in the counter only once the thread
    // runs: a look that saw it runnable may be inside a wait that shows
    // later. What a later pair shows beyond its own length was waited
    // before it, back through the looks that saw it runnable.
    QList<qint64> waitShownLater(samples.size(), 0);
    for (qsizetype k = 1; k < samples.size(); ++k) {
        const Sample &a = samples[k - 1];
        const Sample &b = samples[k];
        if (!accounted(a, b))
            continue;
        const qint64 room = std::max<qint64>(0, (b.ns - a.ns) - std::max<qint64>(0, *b.ranNs - *a.ranNs));
        qint64 surplus = std::max<qint64>(0, *b.runDelayNs - *a.runDelayNs) - room;
        for (qsizetype j = k - 1; surplus > 0 && j >= 1 && samples[j].state == 'R'; --j) {
            const qint64 give = std::min(surplus, samples[j].ns - samples[j - 1].ns);
            waitShownLater[j] += give;
            surplus -= give;
        }
    }
    for (qsizetype i = 1; i < samples.size(); ++i) {
        const Sample &a = samples[i - 1];
        const Sample &b = samples[i];
        const qint64 length = b.ns - a.ns;
        if (length <= 0 || b.ns <= fromNs || a.ns >= toNs)
            continue;
        if (!accounted(a, b)) {
            complete = false;
            continue;
        }
        const qint64 ranNs = std::max<qint64>(0, *b.ranNs - *a.ranNs);
        const qint64 delayNs = std::max<qint64>(0, *b.runDelayNs - *a.runDelayNs);
        const bool ranBetween = b.slices != a.slices;
        const qint64 stopped = stoppedBefore(a, b);
        // The watcher's own wait for a processor kept it from looking, not
        // the main thread from being seen.
        const qint64 watcherWaited = std::max<qint64>(0, *b.ownRunDelayNs - *a.ownRunDelayNs);
        bool inside = false;
        for (const Behind &w : behind) {
            const qint64 lo = std::max({a.ns, w.fromNs, fromNs});
            const qint64 hi = std::min({b.ns, w.toNs, toNs});
            if (hi <= lo)
                continue;
            inside = true;
            behindNs += double(hi - lo);
            const double share = double(hi - lo) / double(length);
            // Time on a processor accrues as the thread runs: spread evenly.
            ran += share * double(ranNs);
            waited += share * double(delayNs);
            if (a.systemNs && b.systemNs && a.memoryStallNs && b.memoryStallNs) {
                kernel += share * double(std::max<qint64>(0, *b.systemNs - *a.systemNs));
                memoryStall += share * double(std::max<qint64>(0, *b.memoryStallNs - *a.memoryStallNs));
            } else {
                reclaimKnown = false;
            }
            if (a.memoryFullNs && b.memoryFullNs)
                memoryFull += share * double(std::max<qint64>(0, *b.memoryFullNs - *a.memoryFullNs));
            if (a.majorFaults && b.majorFaults && w.fromNs <= b.ns && w.toNs >= b.ns) {
                out.majorFaults += std::max<qint64>(0, *b.majorFaults - *a.majorFaults);
                // Faults of its own while tasks reclaimed memory in their
                // own names: the machine's reclaim may have run in its name.
                if (a.minorFaults && b.minorFaults && a.directReclaim && b.directReclaim
                    && *b.directReclaim > *a.directReclaim)
                    out.faultsInReclaim += std::max<qint64>(0, *b.majorFaults - *a.majorFaults)
                        + std::max<qint64>(0, *b.minorFaults - *a.minorFaults);
            }
            if (!ranBetween) {
                // In one sleep throughout (it cannot leave a sleep without
                // running): its own when in one call of its own.
                if (isOwn(a.call) && a.call == b.call && a.callLine == b.callLine) {
                    double asleep = double(hi - lo - overlap(b.ns - stopped, b.ns, lo, hi));
                    // A lock whose holder may have been kept from running,
                    // no longer than the other threads waited.
                    if (a.call == Call::OwnLock)
                        asleep -= asleep * lockExcuse[i];
                    slept += std::max(0.0, asleep);
                }
                continue;
            }
            // It ran between the looks: what of the time between them is
            // not its run, its wait for a processor (one still going on at
            // the second look shows only later) or a stop, the looks did
            // not see.
            double unexplained =
                double(std::max<qint64>(0, length - ranNs - delayNs - stopped - waitShownLater[i]));
            // Seen runnable, while its cgroup's quota throttled the group:
            // a task throttled as it runs is taken off the run queue, and
            // its schedstat shows that time neither as its run nor as its
            // wait. The watcher, throttled with it, waited meanwhile: that
            // long, no longer than the group was throttled, is the quota's.
            if (a.state == 'R' && a.groupThrottles && b.groupThrottles && *b.groupThrottles > *a.groupThrottles
                && a.groupThrottledNs && b.groupThrottledNs)
                unexplained -= std::min({unexplained, double(watcherWaited),
                                         double(std::max<qint64>(0, *b.groupThrottledNs - *a.groupThrottledNs))});
            // Asleep at both looks and on a processor once between them: it
            // slept in the first look's call until it ran, and in the
            // second's after, and nowhere else.
            const bool asleepAtBoth = (a.state == 'S' || a.state == 'D') && (b.state == 'S' || b.state == 'D')
                && a.call != Call::None && b.call != Call::None;
            const bool oneRun = asleepAtBoth && *b.slices - *a.slices == 1;
            if (oneRun && !isOwn(a.call) && !isOwn(b.call))
                unexplained = 0;
            double charged = 0;
            if (w.fromNs <= a.ns && w.toNs >= b.ns && isOwn(a.call) && isOwn(b.call)) {
                // Asleep in calls of its own at both looks, running between
                // them, while its timer stayed overdue: its event loop would
                // have run the timer. As far as the looks show it: all of
                // it when it ran once between them; otherwise no more than
                // two looks a period apart leave unseen, what the watcher
                // waited for a processor meanwhile, and what it took to read
                // the first look (the looks of a process of many threads
                // lie farther apart by that).
                double asleep = unexplained;
                // A lock whose holder may have been kept from running.
                if (a.call == Call::OwnLock || b.call == Call::OwnLock) {
                    if (b.threadsCameOrWent && crowded(a, b, onlineCpus))
                        asleep = 0;
                    asleep -= std::min(asleep, double(b.othersExcusedNs.value_or(0)));
                    unexplained = asleep;
                }
                charged = oneRun ? asleep
                                 : std::min(asleep, double(kSeenBetweenLooksNs + watcherWaited + lookReadNs(a)));
                slept += share * charged;
            }
            // Looks farther apart than two periods leave time no look saw:
            // it may have been a sleep of its own. Of that sleep, what the
            // part of the pair outside this interval cannot hold lies in it
            // for certain.
            const double unseenHere = std::max(0.0, (unexplained - charged) - double(length - (hi - lo)));
            if (length > kSeenBetweenLooksNs && unseenHere > 0) {
                unseen += unseenHere;
                out.unseenLooksNs = std::max(out.unseenLooksNs, length);
            }
        }
        if (!inside)
            continue;
        ++looksInside;
        if (b.runningOutside >= onlineCpus)
            ++crowdedLooks;
        if (b.runningOutside > 0)
            ++othersRunnable;
        if (b.ns <= toNs && b.state == 'D' && b.call == Call::NotOwn && b.callLine.startsWith('-'))
            ++out.pageWaitLooks;
        if (b.ns <= toNs && b.state != '?') {
            seen[b.what] += 1;
            whose[b.what] = whoseOf(b.call);
        }
    }
    if (!covered || !complete) {
        out.known = false;
        out.missing = !covered ? QStringLiteral("the watcher had not looked at the machine throughout")
                               : QStringLiteral("the kernel's account of the threads' time on a processor "
                                                "(/proc/self/task/<tid>/schedstat) could not be read");
    }
    // Its time in the kernel while some task waited for memory, no longer
    // than that wait: reclaiming memory (or reading back pages the machine
    // pushed out) for the machine. Without both counters, all of it counts
    // as its own.
    const double reclaim = reclaimKnown ? std::min({kernel, memoryStall, ran}) : 0.0;
    out.ranTicks = (ran - reclaim) / kNsPerTick;
    out.reclaimTicks = reclaim / kNsPerTick;
    out.sleptTicks = slept / kNsPerTick;
    out.memoryWaitTicks = memoryStall / kNsPerTick;
    out.memoryFullTicks = memoryFull / kNsPerTick;
    out.behindTicks = behindNs / kNsPerTick;
    out.unseenTicks = unseen / kNsPerTick;
    // Whether the main thread itself was short of memory: it read pages in,
    // or was seen waiting for one, while some task waited for memory a
    // tenth of the time or more; or every busy task on the machine waited
    // for memory at once that long. Then the split of its time between its
    // work and the kernel's reclaim is sampled at the clock's tick, not
    // measured.
    const bool machineShort = memoryStall > 0 && memoryStall >= kMemoryShortShare * behindNs;
    const bool allShort = memoryFull > 0 && memoryFull >= kMemoryShortShare * behindNs;
    out.workKnown =
        !((machineShort && (out.majorFaults > 0 || out.pageWaitLooks > 0)) || allShort || out.faultsInReclaim > 0);
    // Tasks outside the process kept the processors busy: more runnable
    // than processors at half the looks or more, or the thread itself
    // waited for a processor a quarter as long as it ran, or longer, while
    // at half the looks or more some were runnable.
    out.contended = looksInside > 0
        && (2 * crowdedLooks >= looksInside || (waited > 0 && 4 * waited >= ran && 2 * othersRunnable >= looksInside));
    for (auto it = seen.cbegin(); it != seen.cend(); ++it)
        out.seen.append({it.key(), whose.value(it.key()), it.value()});
    // The most frequent first.
    std::stable_sort(out.seen.begin(), out.seen.end(), [](const Seen &x, const Seen &y) { return x.looks > y.looks; });
    return out;
}

QString looksText(const Own &own)
{
    QStringList looks;
    for (const Seen &s : own.seen)
        looks << QStringLiteral("%1%2 at %3 look%4")
                     .arg(QString::fromLocal8Bit(s.what))
                     .arg(s.whose.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(QString::fromLocal8Bit(s.whose)))
                     .arg(s.looks)
                     .arg(s.looks == 1 ? "" : "s");
    return looks.join(QStringLiteral(", "));
}

QString workUnknownText(const Own &own)
{
    return QStringLiteral("the main thread was short of memory: it read %1 page%2 in and was seen waiting for one at "
                          "%3 look%4, while some task waited for memory %5 of the %6 ticks (every task at once %7)%10, "
                          "and how much of the %8 ticks it ran was its own work and how much the kernel's is not "
                          "known (%9 more in the kernel counted as reclaim)")
        .arg(own.majorFaults)
        .arg(own.majorFaults == 1 ? "" : "s")
        .arg(own.pageWaitLooks)
        .arg(own.pageWaitLooks == 1 ? "" : "s")
        .arg(own.memoryWaitTicks, 0, 'f', 1)
        .arg(own.behindTicks, 0, 'f', 1)
        .arg(own.memoryFullTicks, 0, 'f', 1)
        .arg(own.ranTicks, 0, 'f', 1)
        .arg(own.reclaimTicks, 0, 'f', 1)
        .arg(own.faultsInReclaim > 0
                 ? QStringLiteral("; it faulted %1 time%2 while tasks on the machine reclaimed memory themselves "
                                  "(/proc/vmstat), and any of those faults may have reclaimed in its name")
                       .arg(own.faultsInReclaim)
                       .arg(own.faultsInReclaim == 1 ? "" : "s")
                 : QString());
}

QString unseenText(const Own &own)
{
    return QStringLiteral("the watcher's looks were up to %1 ms apart (it was kept from a processor, or the process "
                          "was stopped), and %2 ticks behind no look saw")
        .arg(double(own.unseenLooksNs) / 1e6, 0, 'f', 1)
        .arg(own.unseenTicks, 0, 'f', 1);
}

double othersHeldTicks(const QList<Sample> &samples, qint64 fromNs, qint64 toNs, int onlineCpus)
{
    double held = 0;
    for (qsizetype i = 1; i < samples.size(); ++i) {
        const Sample &a = samples[i - 1];
        const Sample &b = samples[i];
        const qint64 length = b.ns - a.ns;
        const qint64 inside = overlap(a.ns, b.ns, fromNs, toNs);
        if (length <= 0 || inside <= 0)
            continue;
        if (b.runningOutside >= onlineCpus)
            held += double(inside);
        else if (b.othersWaitedNs.value_or(0) > 0)
            held += double(inside) / double(length) * double(*b.othersWaitedNs);
        held += double(overlap(b.ns - stoppedBefore(a, b), b.ns, fromNs, toNs));
    }
    return held / kNsPerTick;
}

namespace {
std::atomic<unsigned> g_portOpening{0};
} // namespace

PortOpening::PortOpening()
{
    ++g_portOpening;
}

PortOpening::~PortOpening()
{
    ++g_portOpening;
}

const std::atomic<unsigned> &PortOpening::mark()
{
    return g_portOpening;
}

QString foreignCallsOf(const QByteArray &ownSyscall, long readNr)
{
    bool ok = false;
    const long shown = ownSyscall.trimmed().split(' ').value(0).toLong(&ok);
    if (!ok || shown == readNr)
        return {};
    return QStringLiteral("the kernel's account of system calls does not speak this program's: a thread reading "
                          "its own /proc/self/task/<tid>/syscall in read (system call %1 here) was shown in system "
                          "call %2, an emulator's own call by its machine's numbers (qemu-user), so the call the "
                          "main thread sleeps in cannot be told")
        .arg(readNr)
        .arg(shown);
}

QString foreignCalls()
{
    static const QString reason = [] {
        const QByteArray path = "/proc/self/task/" + QByteArray::number(qint64(::syscall(SYS_gettid))) + "/syscall";
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return QString();
        char text[256];
        const ssize_t n = ::read(fd, text, sizeof text - 1);
        ::close(fd);
        return n > 0 ? foreignCallsOf(QByteArray(text, int(n)), SYS_read) : QString();
    }();
    return reason;
}

Watcher::Watcher(const std::atomic<unsigned> *loopMark)
    : m_loopMark(loopMark)
{
    m_foreignCalls = foreignCalls();
    m_onlineCpus = std::max<int>(1, int(::sysconf(_SC_NPROCESSORS_ONLN)));
    // The process's main thread has the process's id.
    m_files.mainTask = "/proc/self/task/" + QByteArray::number(::getpid());
    m_files.tasks = "/proc/self/task";
    m_files.fds = "/proc/self/fd";
    m_files.fdinfo = "/proc/self/fdinfo";
    m_files.threadNames = !qEnvironmentVariableIsEmpty("KESTROW_STALL_LOG");
    m_files.cpuStat = cpuStatPathOf(systemFiles().read("/proc/self/cgroup"));
    std::unique_lock<std::mutex> lock(m_mutex);
    m_thread = std::thread([this] { run(); });
    // The first look, taken by the watcher itself, knows where its own
    // account is.
    m_looked.wait(lock, [this] { return !m_samples.isEmpty(); });
}

Watcher::~Watcher()
{
    m_stop = true;
    m_thread.join();
}

void Watcher::run()
{
    qint64 due = framework::MonotonicNanoseconds();
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_files.ownTask = "/proc/self/task/" + QByteArray::number(qint64(::syscall(SYS_gettid)));
        const qint64 now = framework::MonotonicNanoseconds();
        Sample s = sampleOf(m_files, now, due, m_loopMark, &PortOpening::mark(), &m_others);
        s.tookNs = framework::MonotonicNanoseconds() - now;
        m_samples.append(s);
    }
    m_looked.notify_all();
    while (!m_stop) {
        due += kPeriodNs;
        const qint64 now = framework::MonotonicNanoseconds();
        if (due > now)
            std::this_thread::sleep_for(std::chrono::nanoseconds(due - now));
        // The look is taken outside the lock: a reader waiting for it is
        // not held up by it.
        // The other threads (only this thread keeps them) are read at every
        // kOthersEvery-th look, and whenever they matter: a look stays
        // short however many threads the process has.
        const qint64 at = framework::MonotonicNanoseconds();
        Sample s = sampleOf(m_files, at, due, m_loopMark, &PortOpening::mark(), &m_others,
                            ++m_looks % kOthersEvery == 0);
        s.tookNs = framework::MonotonicNanoseconds() - at;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_samples.append(s);
        }
        m_looked.notify_all();
        // After a long stall, look again a period from now, not at every
        // moment missed.
        due = std::max(due, s.ns - kPeriodNs);
    }
}

QList<Sample> Watcher::samplesThrough(qint64 coverNs) const
{
    // The watcher's next look covers the time asked about: a look taken on
    // another thread could not tell the watcher's own lateness from a stop.
    std::unique_lock<std::mutex> lock(m_mutex);
    m_looked.wait_for(lock, std::chrono::seconds(10), [&] { return m_samples.constLast().ns >= coverNs; });
    return m_samples;
}

} // namespace machineload
