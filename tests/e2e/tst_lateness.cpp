// The meters the real-time tests judge by, on real time: the main thread's
// lateness, which a block of the thread must show in full and which is the
// program's own whatever else the machine does; and the machine watcher,
// which must see the main thread waiting for a processor it shares with
// spinning threads, and the whole process stopped. Only what holds at any
// load is checked: a busier machine only adds to what is seen taken, and
// never makes a sleep of the thread's own look taken.
#include "MachineLoad.h"
#include "MainThreadLateness.h"

#include "framework/Ticks.h"

#include <QTest>

#include <atomic>
#include <chrono>
#include <csignal>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>
#include <thread>
#include <vector>
#include "TestMain.h"

namespace {
constexpr double kNsPerTick = 1e9 / 60;

// Holds the calling thread without running events, as a program's blocking
// call does.
void block(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
} // namespace

class TestLateness : public QObject
{
    Q_OBJECT
private slots:
    void aBlockIsTheProgramsOwnStall();
    void anOverdueFiringCountsWhenRead();
    void aSharedProcessorIsSeenTaken();
    void aStoppedProcessIsSeenTaken();
};

// 400 ms held: the timer, due at most 4 ms after the block began, fires at
// least 396 ms late, 23 ticks. The thread slept of its own accord: that is
// the program's own stall at any load (the machine can take from it only
// the wait for a processor after the block, and a stop of the whole
// process, which lasts 300 ms at most in any load the suite is run beside).
void TestLateness::aBlockIsTheProgramsOwnStall()
{
    MainThreadLateness lateness;
    QTest::qWait(40);
    const qint64 fromNs = framework::MonotonicNanoseconds();
    block(400);
    const qint64 toNs = framework::MonotonicNanoseconds();
    QTest::qWait(40);
    lateness.stop();
    QVERIFY2(lateness.worstTicks() >= 23, qPrintable(QString::number(lateness.worstTicks())));
    const seqtables::Lateness held = lateness.latenessBetween(fromNs / kNsPerTick, toNs / kNsPerTick);
    QVERIFY2(held.worstTicks >= 23, qPrintable(QString::number(held.worstTicks)));
    // Behind its timer for all but the 4 ms before the first firing due.
    QVERIFY2(held.ticks >= 23.7, qPrintable(QString::number(held.ticks)));
    QVERIFY(held.known);
    if (seqtables::kUpperBoundsJudged) {
        const seqtables::Judgement stalls = lateness.ownStalls();
        QVERIFY2(stalls.problem.startsWith(QStringLiteral("the program held its main thread (no events ran) for ")),
                 qPrintable(QStringLiteral("%1 ticks late, the machine took %2: %3")
                                .arg(held.worstTicks).arg(held.tookTicks).arg(held.busyKinds)));
    }
}

void TestLateness::anOverdueFiringCountsWhenRead()
{
    MainThreadLateness lateness;
    QTest::qWait(40);
    block(400);
    // No event has run since the block: the firing due during it has not
    // run, and counts all the same.
    const double worst = lateness.worstTicks();
    QVERIFY2(worst >= 23, qPrintable(QString::number(worst)));
    if (seqtables::kUpperBoundsJudged)
        QVERIFY(!lateness.ownStalls().problem.isEmpty());
    lateness.stop();
}

// The main thread spins for 150 ms (9 ticks) on the one processor this
// process is given, beside three threads that spin too: it gets a quarter
// of the processor at most, so it waits for it at least half the time (4.5
// ticks), which the watcher must count as taken from it.
void TestLateness::aSharedProcessorIsSeenTaken()
{
    cpu_set_t all;
    CPU_ZERO(&all);
    QCOMPARE(::sched_getaffinity(0, sizeof all, &all), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &one);
            break;
        }
    QCOMPARE(::sched_setaffinity(0, sizeof one, &one), 0);
    {
        machineload::Watcher watcher;
        std::atomic<bool> stop{false};
        std::vector<std::thread> spinners;
        const qint64 fromNs = framework::MonotonicNanoseconds();
        for (int i = 0; i < 3; ++i)
            spinners.emplace_back([&stop] {
                while (!stop.load(std::memory_order_relaxed)) {
                }
            });
        while (framework::MonotonicNanoseconds() - fromNs < 150 * 1000000) {
        }
        stop = true;
        for (std::thread &t : spinners)
            t.join();
        const qint64 toNs = framework::MonotonicNanoseconds();
        QVERIFY(::sched_setaffinity(0, sizeof all, &all) == 0);
        const machineload::Busy busy = watcher.busyBetween(fromNs, toNs);
        QVERIFY(busy.known);
        QVERIFY2(busy.tookTicks >= 4.5, qPrintable(QStringLiteral("%1 ticks: %2").arg(busy.tookTicks).arg(busy.kinds)));
        QVERIFY2(busy.kinds.contains(QStringLiteral("the main thread runnable but waiting for a processor for ")),
                 qPrintable(busy.kinds));
    }
}

// Another process stops this one for 200 ms (12 ticks) while its main
// thread sleeps: every thread is held, which the watcher must count as
// taken (at least 9 ticks of it: its looks are 4 ms apart and it may wait
// for a processor after), though the main thread was not waiting for a
// processor.
void TestLateness::aStoppedProcessIsSeenTaken()
{
    machineload::Watcher watcher;
    const pid_t self = ::getpid();
    const qint64 fromNs = framework::MonotonicNanoseconds();
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        ::usleep(20000);
        ::kill(self, SIGSTOP);
        ::usleep(200000);
        ::kill(self, SIGCONT);
        ::_exit(0);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    const qint64 toNs = framework::MonotonicNanoseconds();
    QVERIFY(WIFEXITED(status));
    const machineload::Busy busy = watcher.busyBetween(fromNs, toNs);
    QVERIFY(busy.known);
    QVERIFY2(busy.tookTicks >= 9, qPrintable(QStringLiteral("%1 ticks: %2").arg(busy.tookTicks).arg(busy.kinds)));
    QVERIFY2(busy.kinds.contains(QStringLiteral("the whole process stopped for ")), qPrintable(busy.kinds));
}

KESTROW_TEST_GUILESS_MAIN(TestLateness)
#include "tst_lateness.moc"
