#include "MachineLoad.h"

#include "framework/Ticks.h"

#include <QDir>
#include <QList>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <fcntl.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace machineload {

namespace {

constexpr double kNsPerTick = 1e9 / 60;
// How often the watcher looks.
constexpr qint64 kPeriodNs = 4000000;

// A whole small file of the kernel's, or nothing.
QByteArray readAll(const QByteArray &path)
{
    if (path.isEmpty())
        return {};
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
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

qint64 firstNumber(const QByteArray &text)
{
    bool ok = false;
    const qint64 v = text.trimmed().split(' ').value(0).toLongLong(&ok);
    return ok ? v : -1;
}

// How much of [begin, end] lies in [from, to].
qint64 overlap(qint64 begin, qint64 end, qint64 from, qint64 to)
{
    return std::max<qint64>(0, std::min(end, to) - std::max(begin, from));
}

} // namespace

qint64 statValue(const QByteArray &procStat, const QByteArray &name)
{
    const QByteArray key = name + ' ';
    qsizetype at = procStat.startsWith(key) ? 0 : procStat.indexOf('\n' + key);
    if (at < 0)
        return -1;
    if (at > 0 || procStat.at(0) == '\n')
        ++at;
    const qsizetype end = procStat.indexOf('\n', at);
    bool ok = false;
    const qint64 v = procStat.mid(at + key.size(), end < 0 ? -1 : end - at - key.size()).trimmed().toLongLong(&ok);
    return ok ? v : -1;
}

qint64 runDelayOf(const QByteArray &schedstat)
{
    const QList<QByteArray> f = schedstat.trimmed().split(' ');
    bool ok = false;
    const qint64 v = f.value(1).toLongLong(&ok);
    return ok ? v : -1;
}

qint64 ranOf(const QByteArray &schedstat)
{
    const QList<QByteArray> f = schedstat.trimmed().split(' ');
    bool ok = false;
    const qint64 v = f.value(0).toLongLong(&ok);
    return ok && f.size() >= 2 ? v : -1;
}

qint64 throttledOf(const QByteArray &cpuStat)
{
    const qint64 usec = statValue(cpuStat, "throttled_usec");
    if (usec >= 0)
        return usec * 1000;
    return statValue(cpuStat, "throttled_time");
}

char stateOf(const QByteArray &stat)
{
    // "pid (comm) S ...": comm may hold spaces and parentheses.
    const qsizetype close = stat.lastIndexOf(')');
    return close >= 0 && close + 2 < stat.size() ? stat.at(close + 2) : '?';
}

bool inShortPoll(const QByteArray &syscall, int maxMs)
{
    // "7 0x<fds> 0x<nfds> 0x<timeout> ...": poll (7 on x86-64); a negative
    // timeout (no end) reads as a huge number.
    const QList<QByteArray> f = syscall.trimmed().split(' ');
    if (f.size() < 4 || f[0] != "7")
        return false;
    bool ok = false;
    const qulonglong timeout = f[3].startsWith("0x") ? f[3].mid(2).toULongLong(&ok, 16) : 0;
    return ok && timeout <= qulonglong(maxMs);
}

int usableCpus(int affinityCount, qint64 quotaUs, qint64 periodUs)
{
    int cpus = std::max(1, affinityCount);
    if (quotaUs > 0 && periodUs > 0)
        cpus = std::min<qint64>(cpus, std::max<qint64>(1, (quotaUs + periodUs - 1) / periodUs));
    return cpus;
}

Sample sampleOf(const KernelFiles &files, qint64 nowNs, qint64 dueNs, QMap<QByteArray, qint64> *othersBefore)
{
    Sample s;
    s.ns = nowNs;
    s.lateNs = std::max<qint64>(0, nowNs - dueNs);
    const QByteArray stat = readAll(files.procStat);
    // The watcher itself is running as it reads.
    s.running = int(std::max<qint64>(0, statValue(stat, "procs_running") - 1));
    s.blocked = int(std::max<qint64>(0, statValue(stat, "procs_blocked")));
    const char state = files.mainTask.isEmpty() ? '?' : stateOf(readAll(files.mainTask + "/stat"));
    s.mainState = state;
    if (state == 'D') {
        s.mainOnDisk = true;
        if (s.blocked > 0)
            --s.blocked;
    } else if (state == 'S') {
        s.mainOnLock = readAll(files.mainTask + "/wchan").startsWith("futex");
        s.mainInLoop = !s.mainOnLock && inShortPoll(readAll(files.mainTask + "/syscall"), 5);
    }
    if (!files.tasks.isEmpty() && othersBefore) {
        QMap<QByteArray, qint64> now;
        const QDir dir(QString::fromLocal8Bit(files.tasks));
        for (const QString &tid : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QByteArray path = files.tasks + '/' + tid.toLocal8Bit();
            if (path == files.mainTask || path == files.ownTask)
                continue;
            const qint64 delay = runDelayOf(readAll(path + "/schedstat"));
            if (delay >= 0)
                now.insert(tid.toLocal8Bit(), delay);
        }
        s.othersWaitedNs = 0;
        for (auto it = now.cbegin(); it != now.cend(); ++it) {
            const auto before = othersBefore->constFind(it.key());
            if (before != othersBefore->cend())
                s.othersWaitedNs += std::max<qint64>(0, it.value() - before.value());
        }
        *othersBefore = now;
    }
    const QByteArray mainSchedstat = files.mainTask.isEmpty() ? QByteArray() : readAll(files.mainTask + "/schedstat");
    s.runDelayNs = runDelayOf(mainSchedstat);
    s.ranNs = ranOf(mainSchedstat);
    s.ownRunDelayNs = files.ownTask.isEmpty() ? -1 : runDelayOf(readAll(files.ownTask + "/schedstat"));
    if (!files.quotaCpuStat.isEmpty())
        s.throttledNs = throttledOf(readAll(files.quotaCpuStat));
    return s;
}

Quota quotaOf(const QByteArray &procCgroup, const QByteArray &root)
{
    Quota out;
    const auto consider = [&](const QByteArray &mount, QByteArray path, bool v2) {
        for (;;) {
            const QByteArray dir = mount + (path == "/" ? QByteArray() : path);
            qint64 quota = -1;
            qint64 period = 0;
            if (v2) {
                const QList<QByteArray> max = readAll(dir + "/cpu.max").trimmed().split(' ');
                if (max.size() == 2 && max[0] != "max") {
                    quota = max[0].toLongLong();
                    period = max[1].toLongLong();
                }
            } else {
                quota = firstNumber(readAll(dir + "/cpu.cfs_quota_us"));
                period = firstNumber(readAll(dir + "/cpu.cfs_period_us"));
            }
            if (quota > 0 && period > 0) {
                const int cpus = usableCpus(1 << 30, quota, period);
                if (out.cpus == 0 || cpus < out.cpus) {
                    out.cpus = cpus;
                    out.cpuStatPath = dir + "/cpu.stat";
                }
            }
            if (path.isEmpty() || path == "/")
                break;
            path.truncate(path.lastIndexOf('/'));
        }
    };
    for (const QByteArray &line : procCgroup.split('\n')) {
        const QList<QByteArray> f = line.split(':');
        if (f.size() < 3)
            continue;
        const QByteArray path = f.mid(2).join(':');
        if (f[0] == "0" && f[1].isEmpty()) {
            consider(root, path, true);
            consider(root + "/unified", path, true);
        } else if (f[1].split(',').contains("cpu")) {
            // Mounted under the controllers' joint name ("cpu" or
            // "cpu,cpuacct").
            consider(root + '/' + f[1], path, false);
        }
    }
    return out;
}

Busy busyIn(const QList<Sample> &samples, qint64 fromNs, qint64 toNs, int onlineCpus, int quotaCpus)
{
    Busy out;
    double waited = 0, runnable = 0, stopped = 0, ran = 0, lockWaited = 0, mainDisk = 0, inLoop = 0;
    double overloaded = 0, throttled = 0, disk = 0;
    bool covered = !samples.isEmpty() && samples.constFirst().ns <= fromNs && samples.constLast().ns >= toNs;
    bool accounted = true;
    for (qsizetype i = 1; i < samples.size(); ++i) {
        const Sample &a = samples[i - 1];
        const Sample &b = samples[i];
        const qint64 length = b.ns - a.ns;
        if (length <= 0)
            continue;
        const qint64 inside = overlap(a.ns, b.ns, fromNs, toNs);
        // A wait that ended in (a, b] of the length the counter grew by:
        // placed as close to the interval as that allows.
        if (a.runDelayNs < 0 || b.runDelayNs < 0 || a.ownRunDelayNs < 0 || b.ownRunDelayNs < 0) {
            if (inside > 0 || (a.ns <= toNs && b.ns >= fromNs))
                accounted = false;
        } else {
            // Time on a processor accrues as the thread runs: spread evenly.
            if (a.ranNs >= 0 && b.ranNs > a.ranNs && inside > 0)
                ran += double(inside) / double(length) * double(b.ranNs - a.ranNs);
            const qint64 delay = b.runDelayNs - a.runDelayNs;
            if (delay > 0) {
                const qint64 end = std::clamp(toNs, a.ns, b.ns);
                waited += double(overlap(end - delay, end, fromNs, toNs));
            }
            // Late by more than its own wait for a processor: the watcher
            // was not runnable, nor was any thread of the process.
            if (b.lateNs >= kWatcherLateNs) {
                const qint64 held = std::min(length, b.lateNs - std::max<qint64>(0, b.ownRunDelayNs - a.ownRunDelayNs));
                if (held > 0)
                    stopped += double(overlap(b.ns - held, b.ns, fromNs, toNs));
            }
        }
        if (inside <= 0)
            continue;
        const double share = double(inside) / double(length);
        if (b.running > onlineCpus)
            overloaded += double(inside);
        if (b.blocked > 0)
            disk += double(inside);
        // What the main thread was doing when looked at holds for the time
        // since the look before.
        if (b.mainOnDisk)
            mainDisk += double(inside);
        if (b.mainInLoop)
            inLoop += double(inside);
        // Runnable at both looks: runnable between them, but for a sleep
        // too short to be seen.
        if (a.mainState == 'R' && b.mainState == 'R')
            runnable += double(inside);
        if (b.mainOnLock && b.othersWaitedNs > 0)
            lockWaited += double(std::min(inside, b.othersWaitedNs));
        if (a.throttledNs >= 0 && b.throttledNs > a.throttledNs)
            throttled += share * double(std::min(length, b.throttledNs - a.throttledNs));
    }
    if (!covered || !accounted) {
        out.known = false;
        out.missing = !covered ? QStringLiteral("the watcher had not looked at the machine throughout")
                               : QStringLiteral("the kernel's account of the threads' waits for a processor "
                                                "(/proc/self/task/<tid>/schedstat) could not be read");
    }
    // Runnable as seen, less the time it ran, where that is more than the
    // counter shows.
    waited = std::max(waited, runnable - ran);
    out.tookTicks = (waited + stopped + lockWaited + mainDisk) / kNsPerTick;
    out.ranTicks = ran / kNsPerTick;
    out.inLoopTicks = inLoop / kNsPerTick;
    QStringList taken;
    QStringList context;
    const auto add = [&](QStringList &to, double ns, const QString &what) {
        const double ticks = ns / kNsPerTick;
        out.busiestTicks = std::max(out.busiestTicks, ticks);
        if (ticks >= 0.05)
            to << QStringLiteral("%1 for %2 ticks").arg(what).arg(ticks, 0, 'f', 1);
    };
    add(taken, waited, QStringLiteral("the main thread runnable but waiting for a processor"));
    add(taken, stopped, QStringLiteral("the whole process stopped"));
    add(taken, lockWaited, QStringLiteral("the main thread waiting on a lock while other threads of the process waited "
                                          "for a processor"));
    add(taken, mainDisk, QStringLiteral("the main thread waiting for the disk"));
    add(context, overloaded, QStringLiteral("more runnable tasks than the machine's %1 processor%2")
                                 .arg(onlineCpus)
                                 .arg(onlineCpus == 1 ? "" : "s"));
    if (quotaCpus > 0)
        add(context, throttled, QStringLiteral("its CPU quota of %1 processor%2 used up (throttled)")
                                    .arg(quotaCpus)
                                    .arg(quotaCpus == 1 ? "" : "s"));
    add(context, disk, QStringLiteral("other tasks waiting for the disk"));
    out.kinds = taken.join(QStringLiteral(", "));
    if (!context.isEmpty())
        out.kinds += (out.kinds.isEmpty() ? QString() : QStringLiteral("; "))
            + QStringLiteral("as context, excusing nothing: ") + context.join(QStringLiteral(", "));
    return out;
}

Watcher::Watcher()
{
    const Quota quota = quotaOf(readAll("/proc/self/cgroup"), "/sys/fs/cgroup");
    m_quotaCpus = quota.cpus;
    m_onlineCpus = std::max<int>(1, int(::sysconf(_SC_NPROCESSORS_ONLN)));
    m_files.quotaCpuStat = quota.cpuStatPath;
    // The process's main thread has the process's id.
    m_files.mainTask = "/proc/self/task/" + QByteArray::number(::getpid());
    m_files.tasks = "/proc/self/task";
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
        m_samples.append(sampleOf(m_files, framework::MonotonicNanoseconds(), due, &m_others));
    }
    m_looked.notify_all();
    while (!m_stop) {
        due += kPeriodNs;
        const qint64 now = framework::MonotonicNanoseconds();
        if (due > now)
            std::this_thread::sleep_for(std::chrono::nanoseconds(due - now));
        const std::lock_guard<std::mutex> lock(m_mutex);
        const Sample s = sampleOf(m_files, framework::MonotonicNanoseconds(), due, &m_others);
        m_samples.append(s);
        m_looked.notify_all();
        // After a long stall, look again a period from now, not at every
        // moment missed.
        due = std::max(due, s.ns - kPeriodNs);
    }
}

QList<Sample> Watcher::samples(qint64 coverNs) const
{
    // The watcher's next look covers the time asked about: a look taken on
    // another thread could not tell the watcher's own lateness from a stop.
    std::unique_lock<std::mutex> lock(m_mutex);
    m_looked.wait_for(lock, std::chrono::seconds(10), [&] { return m_samples.constLast().ns >= coverNs; });
    return m_samples;
}

Busy Watcher::busyBetween(qint64 fromNs, qint64 toNs) const
{
    return machineload::busyIn(samples(toNs), fromNs, toNs, m_onlineCpus, m_quotaCpus);
}

} // namespace machineload
