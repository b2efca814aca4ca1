// Start-up benchmark: starts Kestrow several times, each in a fresh process,
// and beside each two twins from bench_bare_window, built beside it: a bare
// Qt Widgets window (a QApplication and one empty QWidget, which draws no
// text) and a main window like Kestrow's (a QMainWindow with a menu bar of
// three titled menus, which loads the fonts and draws text). It prints for
// all three the time until the window is shown, painted and the event loop is
// idle, and the peak resident memory, as median with min/max spread, and
// Kestrow's ratios to each twin against their goals.
// Then, in one more started program, the time to fill each pick list of 255
// rows and to switch the whole window's language, as medians over
// repetitions.
//
// With DISPLAY set (for example under xvfb-run) the children use that X
// server; without it, the offscreen platform.
//
//   bench_startup [RUNS]   parent: RUNS counted rounds (default 10) after one warm-up round
//   bench_startup --child  one start-up, as main() does it, reporting on stdout
//   bench_startup --ui     one start-up, then the pick lists and the language

#include "links/SerialPorts.h"
#include "framework/Pictures.h"
#include "mainwindow/WindowMFX.h"
#include "shell/App.h"

#include <QComboBox>

#include "BenchCommon.h"
#include "framework/Application.h"
#include "framework/Version.h"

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
const char UiFlag[] = "--ui";
// The bare-window program's second twin: a QMainWindow with a menu bar.
const char MenuBarFlag[] = "--menubar";
const char ReportPrefix[] = "kestrow-startup maxrss_kib=";
// One line per measure: the prefix, then "label|goal ms|ms,ms,...".
const char UiReportPrefix[] = "kestrow-ui ";
constexpr int DefaultRuns = 10;
constexpr int ChildTimeoutMs = 30000;
// Repetitions of each measure in the running program.
constexpr int UiRepetitions = 25;
constexpr double PickListGoalMs = 5;
constexpr double LanguageGoalMs = 20;
// Kestrow against each twin, in the same run of rounds of starts.
constexpr double TimeRatioGoal = 1.2;
constexpr double MemoryRatioGoal = 1.15;

long peakRssKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Fires at each idle pass of the event loop (a zero timer runs once the
// pending events have been handled) until the window has been painted, then
// reports and ends the loop.
void reportWhenIdle(bench::FirstPaint *spy, QWidget *(*window)())
{
    QTimer::singleShot(0, spy, [spy, window] {
        QWidget *shown = window();
        if (!shown || !shown->isVisible()) {
            std::fprintf(stderr, "bench_startup: window not shown\n");
            QCoreApplication::exit(1);
            return;
        }
        if (!spy->painted) {
            reportWhenIdle(spy, window);
            return;
        }
        std::printf("%s%ld\n", ReportPrefix, peakRssKiB());
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
}

QWidget *mainWindow()
{
    return WindowMFX::existing();
}

// Times one call, in milliseconds.
template <typename F>
double timeMs(F &&call)
{
    QElapsedTimer clock;
    clock.start();
    call();
    return double(clock.nsecsElapsed()) / 1e6;
}

void reportMeasure(const char *label, double goalMs, const std::vector<double> &values)
{
    std::printf("%s%s|%g|", UiReportPrefix, label, goalMs);
    for (size_t i = 0; i < values.size(); ++i)
        std::printf(i ? ",%.4f" : "%.4f", values[i]);
    std::printf("\n");
}

// With the main window on screen and idle: the value list of register 1 for
// a central unit other than the 6021 and the address list (255 rows each),
// and the whole window relabelled in each of the four languages in turn.
// Between two repetitions the event loop runs, as it does between two user
// actions.
bool measureUi()
{
    WindowMFX *window = WindowMFX::existing();
    App *app = App::instance();
    QComboBox *device = window->ui.PopupMenuDevice;
    device->setCurrentIndex(1);
    window->PopupMenuDevice_Change();

    std::vector<double> values, addresses, languages, painted;
    for (int i = 0; i < UiRepetitions; ++i) {
        values.push_back(timeMs([window] { window->InitMenuForValue(true, 1); }));
        QApplication::processEvents();
        addresses.push_back(timeMs([window] { window->InitMenuForMM2Addr(); }));
        QApplication::processEvents();
    }
    if (window->ui.ComboBoxValue->count() != 255 || window->ui.ComboBoxMM2Addr->count() != 255) {
        std::fprintf(stderr, "bench_startup: the pick lists hold %d and %d rows, not 255\n",
                     window->ui.ComboBoxValue->count(), window->ui.ComboBoxMM2Addr->count());
        return false;
    }
    bool (App::*const switches[4])() = {&App::_LanguageItemGerman_Action, &App::_LanguageItemFrench_Action,
                                        &App::_LanguageItemNederland_Action, &App::_LanguageItemEnglish_Action};
    for (int i = 0; i < UiRepetitions; ++i) {
        languages.push_back(timeMs([app, &switches, i] { (app->*switches[i % 4])(); }));
        QApplication::processEvents();
    }
    // The same with the window painted anew before the call returns, as the
    // user sees it.
    for (int i = 0; i < UiRepetitions; ++i) {
        painted.push_back(timeMs([app, window, &switches, i] {
            (app->*switches[i % 4])();
            window->repaint();
        }));
        QApplication::processEvents();
    }
    reportMeasure("value list, 255 rows (ms)", PickListGoalMs, values);
    reportMeasure("address list, 255 rows (ms)", PickListGoalMs, addresses);
    reportMeasure("window language (ms)", LanguageGoalMs, languages);
    reportMeasure("window language + paint (ms)", LanguageGoalMs, painted);
    return true;
}

// What the real program does in main(), then one report once the event loop
// has run idle with the main window on screen (and with --ui the pick lists
// and language measured then).
int runChild(int argc, char *argv[], bool ui)
{
    framework::Application application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrow"));
    QApplication::setApplicationVersion(framework::ProgramVersion());
    // The pictures of the build, as the program finds them beside itself.
    framework::SetResourceFolder(QStringLiteral(KESTROW_BENCH_RESOURCES));
    engine::StartSerialPortEnumeration();
    App::_Startup();

    bench::FirstPaint spy;
    if (WindowMFX *window = WindowMFX::existing())
        window->installEventFilter(&spy);
    reportWhenIdle(&spy, mainWindow);
    const int result = QApplication::exec();
    if (result != 0 || !ui)
        return result;
    return measureUi() ? 0 : 1;
}

struct Run
{
    double ms = 0;
    double rssMiB = 0;
};

// Starts one child and waits for its report; false (with the reason on
// stderr) when it fails to start, report or end cleanly.
bool runOnce(const QString &program, Run &run, const char *flag = ChildFlag, QList<QByteArray> *uiLines = nullptr)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!environment.contains(QStringLiteral("DISPLAY")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);

    QElapsedTimer clock;
    clock.start();
    child.start(program, {QString::fromLatin1(flag)});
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
    if (uiLines) {
        while (child.canReadLine()) {
            const QByteArray line = child.readLine().trimmed();
            if (line.startsWith(UiReportPrefix))
                uiLines->append(line.mid(int(sizeof UiReportPrefix) - 1));
        }
    }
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
    const QString bareProgram = QCoreApplication::applicationDirPath() + QStringLiteral("/bench_bare_window");

    // The first round fills the disk caches; it is not counted. Then each
    // round starts Kestrow, the bare window and the main window with a menu
    // bar one after the other, each round in a turned order, and gives one
    // ratio of each measure against each of the two.
    Run warmUp;
    if (!runOnce(program, warmUp) || !runOnce(bareProgram, warmUp) || !runOnce(bareProgram, warmUp, MenuBarFlag))
        return 1;
    std::vector<double> times, memory, bareTimes, bareMemory, timeRatios, memoryRatios;
    std::vector<double> barTimes, barMemory, barTimeRatios, barMemoryRatios;
    for (int i = 0; i < runs; ++i) {
        Run run, bare, bar;
        for (int k = 0; k < 3; ++k) {
            bool started = false;
            switch ((i + k) % 3) {
            case 0: started = runOnce(program, run); break;
            case 1: started = runOnce(bareProgram, bare); break;
            default: started = runOnce(bareProgram, bar, MenuBarFlag); break;
            }
            if (!started)
                return 1;
        }
        times.push_back(run.ms);
        memory.push_back(run.rssMiB);
        bareTimes.push_back(bare.ms);
        bareMemory.push_back(bare.rssMiB);
        barTimes.push_back(bar.ms);
        barMemory.push_back(bar.rssMiB);
        timeRatios.push_back(run.ms / bare.ms);
        memoryRatios.push_back(run.rssMiB / bare.rssMiB);
        barTimeRatios.push_back(run.ms / bar.ms);
        barMemoryRatios.push_back(run.rssMiB / bar.rssMiB);
    }

    const bool display = qEnvironmentVariableIsSet("DISPLAY");
    std::printf("Kestrow start-up against a bare Qt Widgets window and a main window with a menu bar,\n"
                "%s, %d round%s of three starts (after 1 warm-up round)\n",
                display ? qPrintable(QStringLiteral("X server ") + qEnvironmentVariable("DISPLAY"))
                        : "offscreen",
                runs, runs == 1 ? "" : "s");
    std::printf("%-40s %9s %9s %9s\n", "", "median", "min", "max");
    const auto row = [](const char *label, const std::vector<double> &values) {
        const bench::Spread v = bench::spreadOf(values);
        std::printf("%-40s %9.1f %9.1f %9.1f\n", label, v.median, v.min, v.max);
    };
    row("Kestrow: shown and idle (ms)", times);
    row("bare window: shown and idle (ms)", bareTimes);
    row("menu-bar window: shown and idle (ms)", barTimes);
    row("Kestrow: peak RSS (MiB)", memory);
    row("bare window: peak RSS (MiB)", bareMemory);
    row("menu-bar window: peak RSS (MiB)", barMemory);
    std::printf("\n%-40s %9s %9s %9s %6s  %s\n", "Kestrow / twin, per round", "median", "min", "max", "goal",
                "verdict");
    const auto ratio = [](const char *label, const std::vector<double> &values, double goal) {
        const bench::Spread v = bench::spreadOf(values);
        std::printf("%-40s %9.2f %9.2f %9.2f %6.2f  %s\n", label, v.median, v.min, v.max, goal,
                    bench::verdict(v, goal, 2));
    };
    ratio("time, against the bare window", timeRatios, TimeRatioGoal);
    ratio("peak memory, against the bare window", memoryRatios, MemoryRatioGoal);
    ratio("time, against the menu-bar window", barTimeRatios, TimeRatioGoal);
    ratio("peak memory, against the menu-bar window", barMemoryRatios, MemoryRatioGoal);

    // The pick lists and the language, in one more started program.
    Run uiRun;
    QList<QByteArray> uiLines;
    if (!runOnce(program, uiRun, UiFlag, &uiLines) || uiLines.size() != 4) {
        std::fprintf(stderr, "bench_startup: no pick-list and language report\n");
        return 1;
    }
    std::printf("\nIn the running program, %d repetitions each\n", UiRepetitions);
    std::printf("%-30s %9s %9s %9s %6s  %s\n", "", "median", "min", "max", "goal", "verdict");
    for (const QByteArray &line : uiLines) {
        const QList<QByteArray> fields = line.split('|');
        std::vector<double> values;
        for (const QByteArray &value : fields.value(2).split(','))
            values.push_back(value.toDouble());
        const double goal = fields.value(1).toDouble();
        const bench::Spread spread = bench::spreadOf(values);
        std::printf("%-30s %9.3f %9.3f %9.3f %6.3f  %s\n", fields.value(0).constData(), spread.median, spread.min,
                    spread.max, goal, bench::verdict(spread, goal, 3));
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 2 && std::strcmp(argv[1], ChildFlag) == 0)
        return runChild(argc, argv, false);
    if (argc == 2 && std::strcmp(argv[1], UiFlag) == 0)
        return runChild(argc, argv, true);

    return runParent(argc, argv);
}
