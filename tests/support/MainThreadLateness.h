#pragma once
// How late the program's own thread gets round to a timer while a real-time
// test runs, and how much of that the machine accounts for. The program
// waits on the main thread: a wait of N ticks ends when the main thread next
// runs its events after the deadline, so a gap between two writes can come
// out longer than the program asked for, either because the machine did not
// run the thread (a busy machine: no fault) or because the thread was busy
// with something else, or blocked (the program's own stall: a fault). A
// timer on the same thread, due every 4 ms, is late by as much in both
// cases; a machineload::Watcher beside it tells the two apart by what the
// kernel shows the machine took from the thread.
//
// Start it on the main thread before the write, read it afterwards (the
// firings are kept with their times, so a test can ask about each gap it
// judges). Times are framework::MonotonicNanoseconds().
#include "MachineLoad.h"
#include "SequenceTables.h"

#include <QList>
#include <QObject>
#include <QTest>
#include <QTimer>
#include <QtGlobal>

#include <functional>

class MainThreadLateness : public QObject
{
public:
    // One firing of the timer: when it was due and when it ran.
    struct Firing
    {
        qint64 dueNs;
        qint64 firedNs;
    };

    // A stall of the main thread is the program's own when, beyond what the
    // machine took from the thread then, it slept for more than
    // kOwnBlockTicks (25 ms: a blocking call; a blocking 40 ms call shows at
    // least 36 ms late on a 4 ms timer), or ran no events for more than
    // kOwnStallTicks (200 ms) in all, its own work included (a correct
    // program's longest stretch of work, building a dialog or reporting a
    // lost port, takes up to about 30 ms quietly and has been seen to take
    // 115 ms beside a parallel compile: work is slower on a machine whose
    // caches others share, which the kernel does not count as taken).
    static constexpr double kOwnBlockTicks = 1.5;
    static constexpr double kOwnStallTicks = 12;

    // Starts measuring on the calling thread's event loop, and watching the
    // machine.
    MainThreadLateness();
    // Stops measuring; the firings so far are kept (and a firing overdue
    // now counts as one that fired now).
    void stop();

    // The latest firing so far, in ticks (1/60 s), a firing overdue now
    // included (a call that held the thread without letting events run).
    double worstTicks() const;
    // The latest firing of a timer that was due, or fired, between the two
    // moments (in ticks of MonotonicNanoseconds): how late the thread could
    // have been for anything it did in that interval.
    double worstTicksBetween(double fromTick, double toTick) const;
    // How the thread kept time between the two moments, and what the machine
    // took from it meanwhile. Ask after stop(): it waits for the machine
    // watcher's next look.
    seqtables::Lateness latenessBetween(double fromTick, double toTick) const;
    // latenessBetween() as the sequence tables' judge asks for it.
    seqtables::LatenessDuring during() const
    {
        return [this](double from, double to) { return latenessBetween(from, to); };
    }

    // Where the main thread ran no events for longer than the program may
    // (kOwnBlockTicks asleep, kOwnStallTicks in all) beyond what the machine
    // took from it then: the program held its own thread, which a window
    // that waits in its event loop never does.
    // `problem` is empty when it did not (or in a build whose upper bounds
    // are not judged); a stall whose account is missing is not judged.
    seqtables::Judgement ownStalls() const;

    // The worst lateness among `firings` that were due, or fired, in
    // [fromNs, toNs], in ns; a firing still overdue at nowNs (due at
    // overdueDueNs, -1 for none) counts as one that fires then.
    static qint64 worstBetween(const QList<Firing> &firings, qint64 fromNs, qint64 toNs, qint64 overdueDueNs,
                               qint64 nowNs);
    // How long, within [fromNs, toNs], the thread was behind its timer: the
    // parts of the intervals from each firing's due time to its firing that
    // lie in it, in ns (an overdue firing as above).
    static qint64 behindBetween(const QList<Firing> &firings, qint64 fromNs, qint64 toNs, qint64 overdueDueNs,
                                qint64 nowNs);
    // The stalls among `firings`: each firing later, beyond what `took` says
    // the machine took from the thread between its due time and its firing,
    // by more than blockTicks of which the thread did not run, or by more
    // than stallTicks in all. The problem names each, in ticks from startNs.
    static seqtables::Judgement stallsIn(const QList<Firing> &firings,
                                         const std::function<machineload::Busy(qint64, qint64)> &took,
                                         qint64 startNs, double blockTicks, double stallTicks);

private:
    void schedule(qint64 fromNs);
    void fired();
    qint64 overdueDueNs() const;

    machineload::Watcher m_machine;
    QTimer m_timer;
    qint64 m_dueNs = 0;
    qint64 m_startNs = 0;
    QList<Firing> m_firings;
};

// Judges that something ended soon after an event (a write after its port
// was lost, say): from `fromNs` to `endedNs` (framework::MonotonicNanoseconds())
// at most `boundTicks`, with an overshoot excused as the sequence tables'
// judge excuses one (only by what the machine took from the main thread).
// `what` names the time, e.g. "the time from the loss to the write's end".
inline seqtables::Judgement judgeEndedSoon(const QString &what, qint64 fromNs, qint64 endedNs, double boundTicks,
                                           const MainThreadLateness &lateness)
{
    constexpr double kNsPerTick = 1e9 / 60;
    const double took = double(endedNs - fromNs) / kNsPerTick;
    const seqtables::Upper upper = seqtables::judgeUpper(took, boundTicks, [&] {
        return lateness.latenessBetween(double(fromNs) / kNsPerTick, double(endedNs) / kNsPerTick);
    });
    seqtables::Judgement out;
    if (upper.verdict == seqtables::Upper::Verdict::NotJudged) {
        out.notJudged << what;
        out.excuses << QStringLiteral("%1 ticks, %2 allowed; %3")
                           .arg(took, 0, 'f', 1)
                           .arg(boundTicks)
                           .arg(seqtables::overshootText(upper));
    } else if (upper.verdict == seqtables::Upper::Verdict::Exceeded) {
        out.problem = QStringLiteral("%1: %2 ticks, expected at most %3 (%4 ticks taken by the machine; %5)")
                          .arg(what)
                          .arg(took, 0, 'f', 1)
                          .arg(upper.allowed, 0, 'f', 1)
                          .arg(upper.allowed - boundTicks, 0, 'f', 1)
                          .arg(seqtables::overshootText(upper));
    }
    return out;
}

// Ends a real-time test function whose every other check passed as skipped,
// with the reason, when some of its upper bounds could not be judged (a
// seqtables::Judgement): the kernel's account of the machine was missing,
// and a bound that was not judged is never a silent pass.
#define KESTROW_SKIP_IF_NOT_JUDGED(judgement)                                                                 \
    do {                                                                                                      \
        if (!(judgement).notJudged.isEmpty())                                                                 \
            QSKIP(qPrintable((judgement).notJudgedText()));                                                   \
    } while (false)

// Fails the test function when the program held its main thread during the
// measurement (see MainThreadLateness::ownStalls()); a stall that could not
// be judged makes it skip, after every other check.
#define KESTROW_VERIFY_NO_OWN_STALLS(lateness)                                                                \
    do {                                                                                                      \
        const seqtables::Judgement stalls_ = (lateness).ownStalls();                                          \
        QVERIFY2(stalls_.problem.isEmpty(), qPrintable(stalls_.problem));                                     \
        KESTROW_SKIP_IF_NOT_JUDGED(stalls_);                                                                  \
    } while (false)
