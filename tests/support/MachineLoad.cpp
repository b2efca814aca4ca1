#include "MachineLoad.h"

#include "framework/Ticks.h"

#include <QList>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <fcntl.h>
#include <sched.h>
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

struct Cgroup
{
    int cpus = 0;            // the quota in processors, 0 for none
    QByteArray cpuStatPath;  // where its throttled time is
};

// The tightest CPU quota on the way from this process's cgroup to the root,
// for cgroup 2 and for cgroup 1's cpu controller.
Cgroup quotaOfThisProcess()
{
    Cgroup out;
    const QList<QByteArray> lines = readAll("/proc/self/cgroup").split('\n');
    const auto consider = [&](const QByteArray &root, QByteArray path, bool v2) {
        for (;;) {
            const QByteArray dir = root + path;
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
    for (const QByteArray &line : lines) {
        const QList<QByteArray> f = line.split(':');
        if (f.size() < 3)
            continue;
        const QByteArray path = f.mid(2).join(':');
        if (f[0] == "0" && f[1].isEmpty()) {
            consider("/sys/fs/cgroup", path, true);
            consider("/sys/fs/cgroup/unified", path, true);
        } else if (f[1].split(',').contains("cpu")) {
            // Mounted under the controllers' joint name ("cpu" or
            // "cpu,cpuacct").
            consider("/sys/fs/cgroup/" + f[1], path, false);
        }
    }
    return out;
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

int usableCpus(int affinityCount, qint64 quotaUs, qint64 periodUs)
{
    int cpus = std::max(1, affinityCount);
    if (quotaUs > 0 && periodUs > 0)
        cpus = std::min<qint64>(cpus, std::max<qint64>(1, (quotaUs + periodUs - 1) / periodUs));
    return cpus;
}

Busy busyIn(const QList<Sample> &samples, qint64 fromNs, qint64 toNs, int usableCpus)
{
    double overloaded = 0, throttled = 0, disk = 0, waited = 0, watcherLate = 0;
    for (qsizetype i = 1; i < samples.size(); ++i) {
        const Sample &a = samples[i - 1];
        const Sample &b = samples[i];
        const qint64 length = b.ns - a.ns;
        const qint64 overlap = std::min(b.ns, toNs) - std::max(a.ns, fromNs);
        if (length <= 0 || overlap <= 0)
            continue;
        // Of what grew over the whole interval, the share that lies in it.
        const double share = double(overlap) / double(length);
        if (b.running > usableCpus)
            overloaded += overlap;
        if (b.blocked > 0)
            disk += overlap;
        if (a.throttledNs >= 0 && b.throttledNs > a.throttledNs)
            throttled += share * double(b.throttledNs - a.throttledNs);
        if (a.runDelayNs >= 0 && b.runDelayNs > a.runDelayNs)
            waited += share * double(b.runDelayNs - a.runDelayNs);
        if (b.lateNs >= kWatcherLateNs)
            watcherLate += share * double(std::min(b.lateNs, length));
    }
    Busy out;
    QStringList kinds;
    const auto add = [&](double ns, const QString &what) {
        const double ticks = ns / kNsPerTick;
        if (ticks < 0.05)
            return;
        out.ticks = std::max(out.ticks, ticks);
        kinds << QStringLiteral("%1 for %2 ticks").arg(what).arg(ticks, 0, 'f', 1);
    };
    add(overloaded, QStringLiteral("more runnable tasks than the %1 processor%2 this process may use")
                        .arg(usableCpus)
                        .arg(usableCpus == 1 ? "" : "s"));
    add(throttled, QStringLiteral("its CPU quota used up (throttled)"));
    add(disk, QStringLiteral("tasks waiting for the disk"));
    add(waited, QStringLiteral("the main thread runnable but waiting for a processor"));
    add(watcherLate, QStringLiteral("a thread of the test's own woken late"));
    out.kinds = kinds.join(QStringLiteral(", "));
    return out;
}

Watcher::Watcher()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    const int affinity = ::sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
    const Cgroup cgroup = quotaOfThisProcess();
    m_usableCpus = machineload::usableCpus(affinity, cgroup.cpus > 0 ? cgroup.cpus : -1, 1);
    m_cpuStatPath = cgroup.cpuStatPath;
    // The process's main thread has the process's id.
    const QByteArray task = "/proc/self/task/" + QByteArray::number(::getpid());
    m_schedstatPath = task + "/schedstat";
    m_statPath = task + "/stat";
    m_samples.append(take(framework::MonotonicNanoseconds()));
    m_thread = std::thread([this] { run(); });
}

Watcher::~Watcher()
{
    m_stop = true;
    m_thread.join();
}

Sample Watcher::take(qint64 dueNs) const
{
    Sample s;
    s.ns = framework::MonotonicNanoseconds();
    s.lateNs = std::max<qint64>(0, s.ns - dueNs);
    const QByteArray stat = readAll("/proc/stat");
    // The watcher itself is running as it reads.
    s.running = int(std::max<qint64>(0, statValue(stat, "procs_running") - 1));
    s.blocked = int(std::max<qint64>(0, statValue(stat, "procs_blocked")));
    if (s.blocked > 0 && stateOf(readAll(m_statPath)) == 'D')
        --s.blocked;
    s.runDelayNs = runDelayOf(readAll(m_schedstatPath));
    if (!m_cpuStatPath.isEmpty())
        s.throttledNs = throttledOf(readAll(m_cpuStatPath));
    return s;
}

void Watcher::run()
{
    qint64 due = framework::MonotonicNanoseconds();
    while (!m_stop) {
        due += kPeriodNs;
        const qint64 now = framework::MonotonicNanoseconds();
        if (due > now)
            std::this_thread::sleep_for(std::chrono::nanoseconds(due - now));
        const Sample s = take(due);
        // After a long stall, look again a period from now, not at every
        // moment missed.
        due = std::max(due, s.ns - kPeriodNs);
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_samples.append(s);
    }
}

QList<Sample> Watcher::samples() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_samples;
}

Busy Watcher::busyBetween(qint64 fromNs, qint64 toNs) const
{
    // The interval is widened by a period either side: the samples around
    // it tell what the machine did at its edges.
    return busyIn(samples(), fromNs - kPeriodNs, toNs + kPeriodNs, m_usableCpus);
}

} // namespace machineload
