// Register-write benchmark: writes register 5 := 80 through a 6021 several
// times, through the real main window and the real serial port code, to the
// central-unit simulator on a pseudo-terminal. For each write it prints
//   - how long the bytes took from the first to the last, as the simulator
//     received them, against the waits the sequence makes between them
//     (goal: at most 1 % more), and
//   - the process's processor time during the write against its wall time
//     (goal: at most 2 %; the waits sleep, they do not spin),
// then the median with min/max spread of both.
//
//   bench_write6021 [WRITES]   WRITES counted writes (default 3)

#include "CentralUnitSimulator.h"
#include "KestrowTest.h"

#include "engine/Sequence6021.h"
#include "engine/Serial1.h"
#include "engine/SerialPorts.h"
#include "framework/Ticks.h"
#include "mainwindow/WindowMFX.h"

#include "BenchCommon.h"
#include "framework/Application.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <vector>

namespace {

constexpr int DefaultWrites = 3;
constexpr int RegV = 5;
constexpr int Value = 80;
constexpr double SpanGoal = 1.01;
constexpr double CpuGoal = 0.02;
constexpr double NsPerTick = 1e9 / 60;

QByteArray expectedBytes()
{
    const int bytes[] = {97, 97, 0, 80, 15, 80, 96, 0, 80, 0, RegV, 15, RegV, 0, RegV, 15, Value, 0, Value, 97, 96};
    QByteArray out;
    for (int b : bytes)
        out += char(b);
    return out;
}

// The ticks the sequence waits between its first and its last byte.
qint32 waitTicksBetweenBytes()
{
    const QList<int> waits = kestrowtest::waitsBetweenBytes(engine::Sequence6021(RegV, Value, QString()));
    return std::accumulate(waits.begin(), waits.end(), 0);
}

// User plus system time of the whole process, every thread included.
qint64 cpuNs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ns = [](const timeval &t) { return qint64(t.tv_sec) * 1000000000 + qint64(t.tv_usec) * 1000; };
    return ns(usage.ru_utime) + ns(usage.ru_stime);
}

// Whether the goal holds for every write, for the median only, or not.
const char *verdict(const bench::Spread &spread, double goal)
{
    if (spread.max <= goal)
        return "met by every write";
    if (spread.median <= goal)
        return "met by the median, not by every write";
    return "NOT met";
}

} // namespace

int main(int argc, char *argv[])
{
    int writes = DefaultWrites;
    if (!bench::countArgument(argc, argv, "WRITES", &writes))
        return 2;

    qputenv("QT_QPA_PLATFORM", "offscreen");
    framework::Application application(argc, argv);

    CentralUnitSimulator sim;
    if (!sim.start()) {
        std::fprintf(stderr, "bench_write6021: no simulator: %s\n", qPrintable(sim.errorText()));
        return 1;
    }
    const QString slave = sim.slavePath();
    engine::SetSerialPortEnumerator([slave] { return QList<engine::SerialPortInfo>{{QStringLiteral("cusim"), slave}}; });
    kestrowtest::startProgram(0);

    WindowMFX *window = WindowMFX::instance();
    QComboBox *ports = window->PopupMenuPort();
    if (ports->count() < 3 || ports->itemText(2) != QStringLiteral("cusim")) {
        std::fprintf(stderr, "bench_write6021: the simulator's port is not in the port list\n");
        return 1;
    }
    ports->setCurrentIndex(2);
    emit ports->activated(2);

    const qint32 waitTicks = waitTicksBetweenBytes();
    const QByteArray expected = expectedBytes();
    std::printf("Kestrow 6021 write of register %d := %d, offscreen, %d write%s; waits between first and last "
                "byte: %d ticks\n",
                RegV, Value, writes, writes == 1 ? "" : "s", waitTicks);

    std::vector<double> spans;
    std::vector<double> loads;
    bool allBytesRight = true;
    for (int i = 1; i <= writes; ++i) {
        sim.clear();
        kestrowtest::resetRecords();
        const int rows = window->ListBoxResults()->topLevelItemCount();
        window->EditFieldRegV()->setText(QString::number(RegV));
        window->EditFieldValue()->setText(QString::number(Value));
        kestrowtest::answerNextQuestion(QStringLiteral("PushButtonOkay"));

        const qint64 wall0 = framework::MonotonicNanoseconds();
        const qint64 cpu0 = cpuNs();
        window->PushButtonApply()->click(); // returns when the write has ended
        const qint64 cpu1 = cpuNs();
        const qint64 wall1 = framework::MonotonicNanoseconds();

        sim.waitForBytes(expected.size(), 2000);
        const QList<CentralUnitSimulator::Received> got = sim.received();
        const bool written = window->ListBoxResults()->topLevelItemCount() == rows + 1;
        const bool bytesRight = sim.bytes() == expected;
        if (!written || !bytesRight || got.size() < 2) {
            allBytesRight = false;
            std::printf("write %d: FAILED: %s; %lld byte%s received:", i,
                        written ? "the write reported success" : "no results row was added",
                        static_cast<long long>(got.size()), got.size() == 1 ? "" : "s");
            for (const CentralUnitSimulator::Received &r : got)
                std::printf(" %d", r.byte);
            std::printf("\n");
            for (const QString &box : kestrowtest::messageBoxes())
                std::printf("  message box: %s\n", qPrintable(box));
            continue;
        }

        const double spanTicks = (got.last().ns - got.first().ns) / NsPerTick;
        const double span = spanTicks / waitTicks;
        const double cpuMs = (cpu1 - cpu0) / 1e6;
        const double wallMs = (wall1 - wall0) / 1e6;
        const double load = cpuMs / wallMs;
        spans.push_back(span);
        loads.push_back(load);
        std::printf("write %d: bytes as expected (21); first to last byte %.2f ticks / %d = %.4f; "
                    "cpu %.1f ms / wall %.1f ms = %.4f\n",
                    i, spanTicks, waitTicks, span, cpuMs, wallMs, load);
        std::fflush(stdout);
    }

    window->Serial1()->close();

    if (spans.empty()) {
        std::printf("no write succeeded\n");
        return 1;
    }
    const bench::Spread s = bench::spreadOf(spans);
    const bench::Spread l = bench::spreadOf(loads);
    std::printf("summary over %zu write%s: span/waits median %.4f min %.4f max %.4f (goal <= %.2f: %s); "
                "cpu/wall median %.4f min %.4f max %.4f (goal <= %.2f: %s)%s\n",
                spans.size(), spans.size() == 1 ? "" : "s", s.median, s.min, s.max, SpanGoal,
                verdict(s, SpanGoal), l.median, l.min, l.max, CpuGoal, verdict(l, CpuGoal),
                allBytesRight ? "" : "; SOME WRITES FAILED OR SENT WRONG BYTES");
    return allBytesRight ? 0 : 1;
}
