// Start-up benchmark: starts Kestrow several times, each in a fresh process,
// and prints the time until the main window is shown and the event loop is
// idle, and the peak resident memory, as median with min/max spread.
//
//   bench_startup [RUNS]   parent: RUNS counted runs (default 10) after one warm-up
//   bench_startup --child  one start-up, as main() does it, reporting on stdout

#include "framework/Pictures.h"
#include "mainwindow/WindowMFX.h"
#include "shell/App.h"

#include "BenchCommon.h"
#include "framework/Application.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QProcess>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

const char ChildFlag[] = "--child";
const char ReportPrefix[] = "kestrow-startup maxrss_kib=";
constexpr int DefaultRuns = 10;
constexpr int ChildTimeoutMs = 30000;

long peakRssKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Notes the first paint of the widget it watches.
class FirstPaint : public QObject
{
public:
    bool painted = false;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(watched, event);
    }
};

// Fires at each idle pass of the event loop (a zero timer runs once the
// pending events have been handled) until the main window has been painted,
// then reports and ends the loop.
void reportWhenIdle(FirstPaint *spy)
{
    QTimer::singleShot(0, spy, [spy] {
        WindowMFX *window = WindowMFX::existing();
        if (!window || !window->isVisible()) {
            std::fprintf(stderr, "bench_startup: main window not shown\n");
            QCoreApplication::exit(1);
            return;
        }
        if (!spy->painted) {
            reportWhenIdle(spy);
            return;
        }
        std::printf("%s%ld\n", ReportPrefix, peakRssKiB());
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
}

// What the real program does in main(), then one report once the event loop
// has run idle with the main window on screen.
int runChild(int argc, char *argv[])
{
    framework::Application application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrow"));
    QApplication::setApplicationVersion(QStringLiteral(KESTROW_VERSION));
    // The pictures of the build, as the program finds them beside itself.
    framework::SetResourceFolder(QStringLiteral(KESTROW_BENCH_RESOURCES));
    App::_Startup();

    FirstPaint spy;
    if (WindowMFX *window = WindowMFX::existing())
        window->installEventFilter(&spy);
    reportWhenIdle(&spy);
    return QApplication::exec();
}

struct Run
{
    double ms = 0;
    double rssMiB = 0;
};

// Starts one child and waits for its report; false (with the reason on
// stderr) when it fails to start, report or end cleanly.
bool runOnce(const QString &program, Run &run)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);

    QElapsedTimer clock;
    clock.start();
    child.start(program, {QString::fromLatin1(ChildFlag)});
    if (!child.waitForStarted(ChildTimeoutMs)) {
        std::fprintf(stderr, "bench_startup: cannot start %s: %s\n", qPrintable(program),
                     qPrintable(child.errorString()));
        return false;
    }

    const QByteArray prefix(ReportPrefix);
    QByteArray report;
    while (report.isEmpty()) {
        while (!child.canReadLine()) {
            const qint64 left = ChildTimeoutMs - clock.elapsed();
            if (left <= 0 || child.state() == QProcess::NotRunning
                || !child.waitForReadyRead(int(left)))
                break;
        }
        if (!child.canReadLine())
            break;
        const QByteArray line = child.readLine().trimmed();
        if (line.startsWith(prefix))
            report = line.mid(prefix.size());
    }
    const qint64 elapsedNs = clock.nsecsElapsed();

    const bool ended = child.waitForFinished(ChildTimeoutMs);
    if (!ended) {
        child.kill();
        child.waitForFinished();
    }
    bool numberOk = false;
    const long rssKiB = report.toLong(&numberOk);
    if (!numberOk || !ended || child.exitStatus() != QProcess::NormalExit
        || child.exitCode() != 0) {
        std::fprintf(stderr, "bench_startup: the child %s (exit code %d)\n",
                     report.isEmpty() ? "sent no report" : "did not end cleanly",
                     child.exitCode());
        const QByteArray errors = child.readAllStandardError();
        if (!errors.isEmpty())
            std::fprintf(stderr, "%s\n", errors.constData());
        return false;
    }
    run.ms = double(elapsedNs) / 1e6;
    run.rssMiB = double(rssKiB) / 1024.0;
    return true;
}

int runParent(int argc, char *argv[])
{
    int runs = DefaultRuns;
    if (!bench::countArgument(argc, argv, "RUNS", &runs))
        return 2;

    QCoreApplication application(argc, argv);
    const QString program = QCoreApplication::applicationFilePath();

    // The first start fills the disk caches; it is not counted.
    Run warmUp;
    if (!runOnce(program, warmUp))
        return 1;
    std::vector<double> times;
    std::vector<double> memory;
    for (int i = 0; i < runs; ++i) {
        Run run;
        if (!runOnce(program, run))
            return 1;
        times.push_back(run.ms);
        memory.push_back(run.rssMiB);
    }

    const bench::Spread t = bench::spreadOf(times);
    const bench::Spread m = bench::spreadOf(memory);
    std::printf("Kestrow start-up, offscreen, %d run%s (after 1 warm-up)\n", runs,
                runs == 1 ? "" : "s");
    std::printf("%-20s %9s %9s %9s\n", "", "median", "min", "max");
    std::printf("%-20s %9.1f %9.1f %9.1f\n", "time to idle (ms)", t.median, t.min, t.max);
    std::printf("%-20s %9.1f %9.1f %9.1f\n", "peak RSS (MiB)", m.median, m.min, m.max);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 2 && std::strcmp(argv[1], ChildFlag) == 0)
        return runChild(argc, argv);
    return runParent(argc, argv);
}
