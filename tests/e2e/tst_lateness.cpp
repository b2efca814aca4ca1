// The meters the real-time tests judge by, on real time: the main thread's
// lateness, which a block of the thread must show in full, and the machine
// watcher, which must see a machine with more runnable threads than the
// processors this process may use. Only what holds at any load is checked:
// the lateness is at least the block's length, and the busy time at least a
// part of the time the machine was oversubscribed (a busier machine only
// adds to either).
#include "MachineLoad.h"
#include "MainThreadLateness.h"

#include "framework/Ticks.h"

#include <QTest>

#include <atomic>
#include <chrono>
#include <sched.h>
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
    void aBlockShowsAtLeastItsLength();
    void anOverdueFiringCountsWhenRead();
    void anOversubscribedMachineIsSeen();
};

// 400 ms held: the timer, due at most a tick after the block began, fires at
// least 384 ms late, 23 ticks. On a quiet machine that is the program's own
// stall; it may be excused only by as much as the machine was seen busy.
void TestLateness::aBlockShowsAtLeastItsLength()
{
    MainThreadLateness lateness;
    QTest::qWait(40);
    const qint64 fromNs = framework::MonotonicNanoseconds();
    block(400);
    const qint64 toNs = framework::MonotonicNanoseconds();
    QTest::qWait(40);
    lateness.stop();
    QVERIFY2(lateness.worstTicks() >= 23, qPrintable(QString::number(lateness.worstTicks())));
    const double during = lateness.worstTicksBetween(fromNs / kNsPerTick, toNs / kNsPerTick);
    QVERIFY2(during >= 23, qPrintable(QString::number(during)));
    // Not in the 40 ms before it, which held nothing: a timer due then ran
    // on time unless the machine kept it from running.
    const seqtables::Lateness before =
        lateness.latenessBetween((fromNs - 40 * 1000000) / kNsPerTick, (fromNs - 20 * 1000000) / kNsPerTick);
    QVERIFY2(before.ticks < 23 || before.busyTicks > 0, qPrintable(QString::number(before.ticks)));
    // The block is called the program's own, unless the machine was busy
    // for all but 100 ms of it (give or take the two ticks by which the
    // firing's own interval can reach beyond the block).
    const seqtables::Lateness held = lateness.latenessBetween(fromNs / kNsPerTick, toNs / kNsPerTick);
    if (seqtables::kUpperBoundsJudged)
        QVERIFY2(!lateness.ownStalls().isEmpty() || held.busyTicks >= during - seqtables::kJudgeableLateTicks - 2,
                 qPrintable(QStringLiteral("%1 ticks late, the machine busy for %2: %3")
                                .arg(during).arg(held.busyTicks).arg(held.busyKinds)));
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
    if (seqtables::kUpperBoundsJudged) {
        const QString stalls = lateness.ownStalls();
        const seqtables::Lateness held = lateness.latenessBetween(0, framework::MonotonicNanoseconds() / kNsPerTick);
        QVERIFY2(!stalls.isEmpty() || held.busyTicks >= worst - seqtables::kJudgeableLateTicks,
                 qPrintable(QStringLiteral("%1 ticks late, the machine busy for %2: %3")
                                .arg(worst).arg(held.busyTicks).arg(held.busyKinds)));
    }
    lateness.stop();
}

// Three threads that never sleep, on the one processor this process is
// given for the test: more runnable tasks than processors for the 150 ms
// they spin (9 ticks), at least half of which the watcher must see.
void TestLateness::anOversubscribedMachineIsSeen()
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
        QCOMPARE(watcher.usableCpus(), 1);
        std::atomic<bool> stop{false};
        std::vector<std::thread> spinners;
        const qint64 fromNs = framework::MonotonicNanoseconds();
        for (int i = 0; i < 3; ++i)
            spinners.emplace_back([&stop] {
                while (!stop.load(std::memory_order_relaxed)) {
                }
            });
        block(150);
        stop = true;
        for (std::thread &t : spinners)
            t.join();
        const qint64 toNs = framework::MonotonicNanoseconds();
        const machineload::Busy busy = watcher.busyBetween(fromNs, toNs);
        QVERIFY(::sched_setaffinity(0, sizeof all, &all) == 0);
        QVERIFY2(busy.ticks >= 4.5, qPrintable(QStringLiteral("%1 ticks: %2").arg(busy.ticks).arg(busy.kinds)));
    }
}

KESTROW_TEST_GUILESS_MAIN(TestLateness)
#include "tst_lateness.moc"
