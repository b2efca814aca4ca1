// The meters the real-time tests judge by, on real time: the main thread's
// lateness, which a block of the thread must show in full and which is the
// program's own whatever else the machine does, whatever its shape (one
// sleep, many short waits); and the account of what was not its own: its
// event loop's wait, a processor shared with spinning threads, the whole
// process stopped. Only what holds at any load is checked: a busier machine
// only adds to what is not the program's own, and never makes a sleep of
// the thread's own look like the machine's.
#include "MachineLoad.h"
#include "MainThreadLateness.h"

#include "framework/Ticks.h"

#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <csignal>
#include <poll.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>
#include <thread>
#include <vector>
#include "TestMain.h"

namespace {
using framework::kNsPerTick;

// Holds the calling thread without running events, as a program's blocking
// call does.
void block(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
} // namespace

// A freeze of the main thread is found as its own stall, with `seen` in the
// reason. Only where the machine kept the watcher from looking (its looks
// far apart), or where the kernel's account does not speak the program's
// system calls (an emulator), may it be not judged instead: the entry then
// skips and says why, and never passes in silence.
#define EXPECT_OWN_STALL(stalls, seen)                                                                        \
    do {                                                                                                      \
        const seqtables::Judgement found_ = (stalls);                                                         \
        if (found_.problem.isEmpty()) {                                                                       \
            QVERIFY2(found_.excuses.join(' ').contains(QStringLiteral("the watcher's looks were up to "))     \
                         || !machineload::foreignCalls().isEmpty(),                                           \
                     qPrintable(QStringLiteral("no stall found, and the looks were there: ")                 \
                                + found_.notJudgedText()));                                                   \
            QSKIP(qPrintable(found_.notJudgedText()));                                                        \
        }                                                                                                     \
        QVERIFY2(found_.problem.contains(QStringLiteral(seen)), qPrintable(found_.problem));                  \
    } while (false)

// The account is there, and speaks the program's system calls. Under an
// emulator (qemu-user) the kernel shows the emulator's own calls: nothing the
// account says is judged, and the entry skips and says why, after what did
// not need the account was checked.
#define EXPECT_KNOWN(l)                                                                                       \
    do {                                                                                                      \
        if (!machineload::foreignCalls().isEmpty())                                                           \
            QSKIP(qPrintable(QStringLiteral("not judged: ") + machineload::foreignCalls()));                 \
        QVERIFY2((l).known, qPrintable((l).missing));                                                         \
    } while (false)

class TestLateness : public QObject
{
    Q_OBJECT
private slots:
    void aBlockIsTheProgramsOwnStall();
    void shortWaitsOfItsOwnAreItsOwnStall();
    void anOverdueFiringCountsWhenRead();
    void theEventLoopsWaitIsNotItsOwn();
    void aBlockInAnEventsHandlerIsItsOwn();
    void aSharedProcessorIsTheMachines();
    void aStopIsTheMachinesEvenInASleepOfItsOwn();
};

// 400 ms held: the timer, due at most 4 ms after the block began, fires at
// least 396 ms late, 23 ticks. The thread slept of its own accord: that is
// the program's own stall at any load, and the reason says where it slept.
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
    EXPECT_KNOWN(held);
    if (seqtables::kUpperBoundsJudged) {
        const seqtables::Judgement stalls = lateness.ownStalls();
        EXPECT_OWN_STALL(stalls, "the program held its main thread (no events ran) for ");
        QVERIFY2(stalls.problem.contains(QStringLiteral("nanosleep in "))
                     && stalls.problem.contains(QStringLiteral(" (its own) at ")),
                 qPrintable(stalls.problem));
    }
}

// The same freeze made of 5 ms waits in poll(), 80 of them (400 ms): each
// looks like an event loop's short wait, but the thread was not in its event
// loop, and it kept waking and going back to sleep while its timer was
// overdue.
void TestLateness::shortWaitsOfItsOwnAreItsOwnStall()
{
    MainThreadLateness lateness;
    QTest::qWait(40);
    for (int i = 0; i < 80; ++i)
        ::poll(nullptr, 0, 5);
    QTest::qWait(40);
    lateness.stop();
    QVERIFY2(lateness.worstTicks() >= 23, qPrintable(QString::number(lateness.worstTicks())));
    if (seqtables::kUpperBoundsJudged)
        EXPECT_OWN_STALL(lateness.ownStalls(), "poll in ");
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
        EXPECT_OWN_STALL(lateness.ownStalls(), "the program held its main thread (no events ran) for ");
    lateness.stop();
}

// 300 ms in the event loop: the thread is marked as in its wait, and none
// of the time is its own, however late the loop was woken.
void TestLateness::theEventLoopsWaitIsNotItsOwn()
{
    MainThreadLateness lateness;
    const qint64 fromNs = framework::MonotonicNanoseconds();
    // An event loop of its own: QTest::qWait() sleeps between its passes.
    QEventLoop loop;
    QTimer::singleShot(300, &loop, &QEventLoop::quit);
    loop.exec();
    const qint64 toNs = framework::MonotonicNanoseconds();
    lateness.stop();
    const seqtables::Lateness l = lateness.latenessBetween(fromNs / kNsPerTick, toNs / kNsPerTick);
    EXPECT_KNOWN(l);
    if (seqtables::kUpperBoundsJudged)
        QVERIFY2(lateness.ownStalls().problem.isEmpty(), qPrintable(lateness.ownStalls().problem));
    // What it ran between the timer's firings is the event loop's own work;
    // none of its sleep was its own.
    QVERIFY2(l.account.contains(QStringLiteral(" and slept 0.0 in calls of its own")),
             qPrintable(QStringLiteral("%1 of %2 ticks: %3").arg(l.ownTicks).arg(l.ticks).arg(l.account)));
}

// The event loop waits, then delivers an event whose handler blocks for
// 400 ms: the wait ended with the event, and the block is the program's
// own stall.
void TestLateness::aBlockInAnEventsHandlerIsItsOwn()
{
    MainThreadLateness lateness;
    QEventLoop loop;
    QTimer::singleShot(30, &loop, &QEventLoop::quit);
    loop.exec();
    QObject receiver;
    QMetaObject::invokeMethod(
        &receiver,
        [&loop] {
            block(400);
            loop.quit();
        },
        Qt::QueuedConnection);
    loop.exec();
    QTest::qWait(40);
    lateness.stop();
    QVERIFY2(lateness.worstTicks() >= 23, qPrintable(QString::number(lateness.worstTicks())));
    if (seqtables::kUpperBoundsJudged)
        EXPECT_OWN_STALL(lateness.ownStalls(), "nanosleep in ");
}

// The main thread spins for 150 ms (9 ticks) on the one processor this
// process is given, beside three threads that spin too: it gets a quarter
// of the processor at most, so it waits for it at least half the time (4.5
// ticks), which is not its own.
void TestLateness::aSharedProcessorIsTheMachines()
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
    MainThreadLateness lateness;
    QTest::qWait(20);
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
    lateness.stop();
    const seqtables::Lateness l = lateness.latenessBetween(fromNs / kNsPerTick, toNs / kNsPerTick);
    EXPECT_KNOWN(l);
    QVERIFY2(l.excused() >= 4.5, qPrintable(QStringLiteral("%1 of %2 ticks its own: %3").arg(l.ownTicks).arg(l.ticks).arg(l.account)));
}

// Another process stops this one for 200 ms (12 ticks) while the main
// thread sleeps of its own accord: the stop is not its own (at least 9
// ticks of it: the watcher looks every 2 ms and may wait for a processor
// after). Whether the sleep around it is still seen as its own stall
// depends on how many looks a busy machine leaves the watcher (a block
// without a stop is judged above).
void TestLateness::aStopIsTheMachinesEvenInASleepOfItsOwn()
{
    MainThreadLateness lateness;
    QTest::qWait(20);
    const pid_t self = ::getpid();
    const qint64 fromNs = framework::MonotonicNanoseconds();
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        ::usleep(100000);
        ::kill(self, SIGSTOP);
        ::usleep(200000);
        ::kill(self, SIGCONT);
        ::_exit(0);
    }
    // Asleep of its own accord, in short sleeps, until the other process
    // is done: on a busy machine it may stop this one later than asked.
    int status = 0;
    pid_t done = 0;
    while ((done = ::waitpid(child, &status, WNOHANG)) == 0)
        block(5);
    const qint64 toNs = framework::MonotonicNanoseconds();
    QCOMPARE(done, child);
    QVERIFY(WIFEXITED(status));
    QTest::qWait(20);
    lateness.stop();
    const seqtables::Lateness l = lateness.latenessBetween(fromNs / kNsPerTick, toNs / kNsPerTick);
    EXPECT_KNOWN(l);
    QVERIFY2(l.excused() >= 9, qPrintable(QStringLiteral("%1 of %2 ticks its own: %3").arg(l.ownTicks).arg(l.ticks).arg(l.account)));
}

KESTROW_TEST_GUILESS_MAIN(TestLateness)
#include "tst_lateness.moc"
