// cusim: a simulated central unit to run beside Kestrow. Prints the
// pseudo-terminal to choose in the program, then every byte it receives with
// its time in ticks (1/60 s since cusim started), until Ctrl+C.
#include "CentralUnitSimulator.h"

#include <QCoreApplication>
#include <QTimer>

#include <csignal>
#include <cstdio>

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void onSignal(int)
{
    stopRequested = 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);

    CentralUnitSimulator simulator(CentralUnitSimulator::Mode::Interface6051);
    if (!simulator.start()) {
        std::fprintf(stderr, "cusim: %s\n", qPrintable(simulator.errorText()));
        return 1;
    }
    std::printf("cusim: 6050/6051 interface (answers nothing)\n");
    std::printf("cusim: open %s in Kestrow; Ctrl+C ends.\n", qPrintable(simulator.slavePath()));
    std::printf("%10s %8s  %4s  %s\n", "tick", "+ticks", "hex", "char");
    std::fflush(stdout);

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);

    qsizetype shown = 0;
    qint64 previousNs = -1;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &app, [&] {
        const QList<CentralUnitSimulator::Received> fresh = simulator.receivedSince(shown);
        for (const CentralUnitSimulator::Received &r : fresh) {
            const long long tick = r.ns * 60 / 1000000000LL;
            const long long gap = previousNs < 0 ? 0 : (r.ns - previousNs) * 60 / 1000000000LL;
            const char c = (r.byte >= 0x20 && r.byte < 0x7f) ? char(r.byte) : '.';
            std::printf("%10lld %8lld  0x%02X  %c\n", tick, gap, unsigned(r.byte), c);
            previousNs = r.ns;
        }
        shown += fresh.size();
        if (!fresh.isEmpty())
            std::fflush(stdout);
        if (stopRequested)
            app.quit();
    });
    timer.start(10);
    const int rc = app.exec();
    std::printf("cusim: %lld bytes received.\n", static_cast<long long>(shown));
    return rc;
}
