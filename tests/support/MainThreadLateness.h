#pragma once
// How late the program's own thread gets round to a timer while a real-time
// test runs, and how much of that the kernel shows as the program's own. The
// program waits on the main thread: a wait of N ticks ends when the main
// thread next runs its events after the deadline, so a gap between two
// writes can come out longer than the program asked for, either because the
// machine did not run the thread (no fault) or because the thread was busy
// with something else, or asleep in a call of its own (the program's own
// stall: a fault). A timer on the same thread, due every 4 ms, is late by as
// much in both cases; a machineload::Watcher beside it tells what of it was
// the program's own (see MachineLoad.h).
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

#include <atomic>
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

    // A stall of the main thread (its timer late) is the program's own when
    // in it the thread slept in calls of its own for more than kOwnSleepTicks
    // (25 ms: a blocking 40 ms call shows at least 36 ms late on a 4 ms
    // timer), or ran for more than kOwnWorkTicks (50 ms: a correct program's
    // longest stretch of work without events, building a dialog or
    // reporting a lost port, takes up to about 30 ms quietly), or for more
    // than kOwnWorkContendedTicks (200 ms) while tasks outside the program
    // waited for a processor (work is slower on a machine whose caches
    // others share: 115 ms has been seen beside a parallel compile). That
    // larger allowance is for one stretch without events, never for a gap
    // or a whole write.
    static constexpr double kOwnSleepTicks = 1.5;
    static constexpr double kOwnWorkTicks = 3;
    static constexpr double kOwnWorkContendedTicks = 12;
    // What a correct program works while behind its timer within one time
    // judged (a gap, a whole write): up to 4.3 ticks (72 ms) has been
    // measured in one gap beside a machine-wide memory load, up to 14.9 over
    // a whole write inside a one-processor quota; a gap or a write is
    // charged with its work beyond kWorkTicks (100 ms).
    static constexpr double kWorkTicks = 6;

    // Starts measuring on the calling thread's event loop, and watching the
    // machine.
    MainThreadLateness();
    ~MainThreadLateness() override;
    // Stops measuring; the firings so far are kept (and a firing overdue
    // now counts as one that fired now).
    void stop();

    // The latest firing so far, in ticks (1/60 s), a firing overdue now
    // included (a call that held the thread without letting events run).
    double worstTicks() const;
    // How the thread kept time between the two moments (in ticks of
    // MonotonicNanoseconds), and what of its lateness was its own. Ask after
    // stop(): it waits for the machine watcher's next look.
    seqtables::Lateness latenessBetween(double fromTick, double toTick) const;
    // The lateness of an interval `lengthTicks` long in which the thread was
    // behind its timer for `behindTicks`, `worstTicks` at once, and `own`
    // was its own: its sleeps and its work beyond kWorkTicks. While its work
    // is not known (the machine short of memory), its sleeps are its own for
    // certain, its work beyond kWorkTicks may be, and the time its timer was
    // not behind may have been the machine's (between the late firings of a
    // thrashing machine it runs only a few events before it is held again).
    static seqtables::Lateness latenessOf(const machineload::Own &own, double lengthTicks, double behindTicks,
                                          double worstTicks);
    // The program's own time in words: "it ran for 0.2 ticks and slept 0.0
    // in calls of its own; the looks saw it ...".
    static QString accountText(const machineload::Own &own);
    // latenessBetween() as the sequence tables' judge asks for it.
    seqtables::LatenessDuring during() const
    {
        return [this](double from, double to) { return latenessBetween(from, to); };
    }

    // Where the main thread held its own thread for longer than the program
    // may (see kOwnSleepTicks): a window that waits in its event loop never
    // does. `problem` is empty when it did not (or in a build whose upper
    // bounds are not judged); a stall whose account is missing is not
    // judged.
    seqtables::Judgement ownStalls() const;

    // `firings` with the firing overdue at nowNs (due at overdueDueNs, -1
    // for none) as one that fires then.
    static QList<Firing> withOverdue(QList<Firing> firings, qint64 overdueDueNs, qint64 nowNs);
    // The worst lateness among `firings` that were due, or fired, in
    // [fromNs, toNs], in ns.
    static qint64 worstBetween(const QList<Firing> &firings, qint64 fromNs, qint64 toNs);
    // How long, within [fromNs, toNs], the thread was behind its timer: the
    // parts of the intervals from each firing's due time to its firing that
    // lie in it, in ns.
    static qint64 behindBetween(const QList<Firing> &firings, qint64 fromNs, qint64 toNs);
    // The intervals in which the thread was behind its timer.
    static QList<machineload::Behind> behindOf(const QList<Firing> &firings);
    // The stalls among `firings`: each firing late by more than
    // kOwnSleepTicks in which, as `own` says (asked about the firing's due
    // time and its firing), the thread slept in calls of its own beyond
    // kOwnSleepTicks or ran beyond its work bound. The problem names each,
    // in ticks from startNs, with what the looks saw. A stall whose work
    // alone is over its bound while that work is not known to be its own
    // (the machine short of memory) is not judged.
    static seqtables::Judgement stallsIn(const QList<Firing> &firings,
                                         const std::function<machineload::Own(qint64, qint64)> &own, qint64 startNs);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void schedule();
    void fired();
    // The firings so far, one overdue now among them.
    QList<Firing> firingsNow() const;
    void markLoopWait(bool waiting);
    void writeStallLog(const QString &path, const QList<Firing> &firings, const QList<machineload::Sample> &samples,
                       const std::function<machineload::Own(qint64, qint64)> &own) const;
    // Writes a time judged over its bound, [fromNs, toNs], to the stall log:
    // what it was charged with, and the looks while the thread was behind.
    void writeOverLog(const QString &path, qint64 fromNs, qint64 toNs, const QList<Firing> &firings,
                      const seqtables::Lateness &lateness, const machineload::Own &own) const;

    // Odd while the main thread is in its event loop's wait: from the
    // dispatcher's "about to block" to the next event delivered.
    std::atomic<unsigned> m_loopMark{0};
    machineload::Watcher m_machine{&m_loopMark};
    QTimer m_timer;
    qint64 m_dueNs = 0;
    qint64 m_startNs = 0;
    QList<Firing> m_firings;
    // The stalls went to the stall log (ownStalls() was asked).
    mutable bool m_stallsLogged = false;
};

// Judges that something ended soon after an event (a write after its port
// was lost, say): from `fromNs` to `endedNs` (framework::MonotonicNanoseconds())
// at most `boundTicks`, with an overshoot judged as the sequence tables'
// judge does (less what was not the program's own).
// `what` names the time, e.g. "the time from the loss to the write's end".
seqtables::Judgement judgeEndedSoon(const QString &what, qint64 fromNs, qint64 endedNs, double boundTicks,
                                    const MainThreadLateness &lateness);

// Ends a real-time test function whose every other check passed as skipped,
// with the reason, when some of its upper bounds could not be judged (a
// seqtables::Judgement): the kernel's account of the machine was missing,
// or could not tell the program's time from the machine's,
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
