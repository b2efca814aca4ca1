// How long the diagnosis of a port that did not open holds the thread that
// runs it (the window's): a busy port held for itself by a program of
// root's, beside programs of an ordinary user's holding 0, 10,000 and
// 50,000 descriptors, the diagnosis run as that user; and the adapter's
// sysfs reader over a sysfs with a hub whose serial number file is one a
// read would never return from (a FIFO with no writer), listing what it
// read. Run as root (it becomes nobody for the reads): bench_diagnosis [runs]
#include "BenchCommon.h"

#include "links/OpenFailure.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <list>
#include <vector>

namespace {

constexpr uid_t kNobody = 65534;

double nowMs(clockid_t clock = CLOCK_MONOTONIC)
{
    timespec ts {};
    ::clock_gettime(clock, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// A forked process that runs `setUp` (false: it failed) and stays until the
// release pipe closes.
struct Child
{
    pid_t pid = -1;
    int release = -1;
    bool start(const std::function<bool()> &setUp)
    {
        int ready[2];
        int gate[2];
        if (::pipe(ready) != 0 || ::pipe(gate) != 0)
            return false;
        pid = ::fork();
        if (pid == 0) {
            ::close(ready[0]);
            ::close(gate[1]);
            const char answer = setUp() ? 'y' : 'n';
            (void)!::write(ready[1], &answer, 1);
            char byte;
            while (::read(gate[0], &byte, 1) < 0 && errno == EINTR) {
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(gate[0]);
        release = gate[1];
        char answer = 'n';
        const bool ok = ::read(ready[0], &answer, 1) == 1 && answer == 'y';
        ::close(ready[0]);
        return ok;
    }
    ~Child()
    {
        if (release >= 0)
            ::close(release);
        if (pid > 0)
            ::waitpid(pid, nullptr, 0);
    }
};

bool holdDescriptors(int count)
{
    const gid_t groups[1] = {kNobody};
    rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return false;
    limit.rlim_cur = limit.rlim_max;
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0 || ::setgroups(1, groups) != 0 || ::setgid(kNobody) != 0
        || ::setuid(kNobody) != 0 || ::prctl(PR_SET_DUMPABLE, 1, 0, 0, 0) != 0)
        return false;
    const int first = ::open("/dev/null", O_RDONLY);
    for (int i = 1; i < count; ++i)
        if (::fcntl(first, F_DUPFD, 0) < 0)
            return false;
    return first >= 0;
}

// The diagnosis of the busy port, `runs` times, as nobody: its times on
// the clock, and the processor time the thread spent in it (`cpuMs`).
std::vector<double> timeDiagnosis(const QString &path, int runs, bool *cut, std::vector<double> *cpuMs)
{
    std::vector<double> ms;
    const gid_t groups[1] = {kNobody};
    if (::setgroups(1, groups) != 0 || ::setegid(kNobody) != 0 || ::seteuid(kNobody) != 0)
        return ms;
    for (int i = 0; i < runs; ++i) {
        const double start = nowMs();
        const double startCpu = nowMs(CLOCK_THREAD_CPUTIME_ID);
        const engine::PortOpenFacts facts =
            engine::ReadPortOpenFacts(QStringLiteral("/"), path, EBUSY, engine::ProcessIdentity(), ::getpid());
        const QString cause = engine::PortOpenCause(facts, texts::Language::English);
        ms.push_back(nowMs() - start);
        cpuMs->push_back(nowMs(CLOCK_THREAD_CPUTIME_ID) - startCpu);
        *cut = facts.holderSearchCut;
        (void)cause;
    }
    if (::seteuid(0) != 0 || ::setegid(0) != 0)
        std::abort();
    return ms;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    int runs = 7;
    if (!bench::countArgument(argc, argv, "runs", &runs))
        return 2;
    if (::geteuid() != 0) {
        std::fprintf(stderr, "run as root: the diagnosis runs as nobody, beside nobody's programs\n");
        return 2;
    }

    // The busy port: a pseudo-terminal a program of root's holds for itself.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
        return 1;
    const QString path = QString::fromLocal8Bit(::ptsname(master));
    const QByteArray node = QFile::encodeName(path);
    if (::chmod(node.constData(), 0666) != 0)
        return 1;
    Child holder;
    if (!holder.start([&] {
            const int fd = ::open(node.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
            return fd >= 0 && ::ioctl(fd, TIOCEXCL) == 0;
        }))
        return 1;

    std::printf("The busy port %s, held by a program of root's; the diagnosis as nobody, %d runs each:\n",
                qPrintable(path), runs);
    std::list<Child> programs;
    // Each child holds the ends of the release pipes of those started
    // before it: all are released before any is waited for.
    struct ReleaseAll {
        std::list<Child> &programs;
        ~ReleaseAll()
        {
            for (Child &c : programs) {
                ::close(c.release);
                c.release = -1;
            }
            programs.clear();
        }
    } releaseAll{programs};
    int held = 0;
    for (const int wanted : {0, 10000, 50000}) {
        while (held < wanted) {
            programs.emplace_back();
            if (!programs.back().start([] { return holdDescriptors(10000); })) {
                std::fprintf(stderr, "a program could not hold 10,000 descriptors\n");
                return 1;
            }
            held += 10000;
        }
        bool cut = false;
        std::vector<double> cpu;
        const bench::Spread s = bench::spreadOf(timeDiagnosis(path, runs, &cut, &cpu));
        const bench::Spread c = bench::spreadOf(cpu);
        std::printf("  %6d descriptors of nobody's: median %.2f ms, %.2f to %.2f ms (processor time %.2f, %.2f to "
                    "%.2f ms); %s\n",
                    wanted, s.median, s.min, s.max, c.median, c.min, c.max,
                    cut ? "the search ran out of time" : "the search looked at every process");
    }

    // The adapter's reader over a sysfs with a root hub, a hub and the
    // adapter, each hub's serial number file a FIFO no one writes.
    QTemporaryDir root(QStringLiteral("/dev/shm/kestrow-bench-XXXXXX"));
    const QString devices = root.path() + QStringLiteral("/sys/bus/usb/devices/");
    const auto put = [&](const QString &file, const QByteArray &text) {
        QDir().mkpath(QFileInfo(devices + file).path());
        QFile f(devices + file);
        return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
    };
    bool made = root.isValid();
    for (const char *hub : {"usb1", "1-1"}) {
        made = made && put(QLatin1String(hub) + QStringLiteral("/idVendor"), hub[0] == 'u' ? "1d6b\n" : "05e3\n")
               && put(QLatin1String(hub) + QStringLiteral("/bDeviceClass"), "09\n")
               && ::mkfifo(QFile::encodeName(devices + QLatin1String(hub) + QStringLiteral("/serial")).constData(), 0644) == 0;
    }
    made = made && put(QStringLiteral("1-1.2/idVendor"), "0403\n") && put(QStringLiteral("1-1.2/serial"), "FTSIM001\n")
           && put(QStringLiteral("1-1.2/busnum"), "1\n") && put(QStringLiteral("1-1.2/devnum"), "5\n");
    if (!made)
        return 1;
    QStringList reads;
    engine::SetReadListener([&](const QByteArray &file) { reads << QFile::decodeName(file).mid(devices.size()); });
    std::vector<double> ms;
    bool found = true;
    for (int i = 0; i < runs; ++i) {
        reads.clear();
        const double start = nowMs();
        found = engine::ReadAdapterOpenFacts(root.path(), QStringLiteral("FTSIM001"), engine::ProcessIdentity()).found && found;
        ms.push_back(nowMs() - start);
    }
    engine::SetReadListener({});
    const bench::Spread s = bench::spreadOf(ms);
    std::printf("The adapter's sysfs reader beside two hubs whose serial number a read would wait on for ever:\n"
                "  median %.3f ms, %.3f to %.3f ms; the adapter %s; read: %s\n",
                s.median, s.min, s.max, found ? "found" : "NOT found", qPrintable(reads.join(QStringLiteral(", "))));
    ::close(master);
    return 0;
}
