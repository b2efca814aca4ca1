#pragma once
// How late the program's own thread gets round to a timer while a real-time
// test runs. The program waits on the main thread: a wait of N ticks ends
// when the main thread next runs its events after the deadline, so on a busy
// machine (or while the thread paints, or shows a dialog) a gap between two
// writes can come out longer than the program asked for. A timer on the same
// thread, due every tick, is late by as much for the same reasons: any stall
// of the thread longer than a tick makes the timer due during it fire late
// by nearly the stall's length.
//
// Start it on the main thread before the write, read it afterwards (the
// firings are kept with their times, so a test can ask how late the thread
// was during each gap it judges). Times are framework::MonotonicNanoseconds().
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
    // Starts measuring on the calling thread's event loop.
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
    // worstTicksBetween() as the sequence tables' judge asks for it.
    std::function<double(double, double)> during() const
    {
        return [this](double from, double to) { return worstTicksBetween(from, to); };
    }

private:
    struct Firing {
        qint64 dueNs;
        qint64 firedNs;
    };
    void schedule(qint64 fromNs);
    void fired();

    QTimer m_timer;
    qint64 m_dueNs = 0;
    QList<Firing> m_firings;
};

// Judges that something ended soon after an event (a write after its port
// was lost, say): from `fromNs` to `endedNs` (framework::MonotonicNanoseconds())
// at most `boundTicks`, widened by what the main thread's lateness during
// that time can add, as the sequence tables judge a gap's upper bound; not
// judged when the thread was too late to keep time. `what` names the time,
// e.g. "the time from the loss to the write's end".
inline seqtables::Judgement judgeEndedSoon(const QString &what, qint64 fromNs, qint64 endedNs, double boundTicks,
                                           const MainThreadLateness &lateness)
{
    constexpr double kNsPerTick = 1e9 / 60;
    const double took = double(endedNs - fromNs) / kNsPerTick;
    const double late = lateness.worstTicksBetween(double(fromNs) / kNsPerTick, double(endedNs) / kNsPerTick);
    seqtables::Judgement out;
    if (late > seqtables::kJudgeableLateTicks) {
        out.notJudged << QStringLiteral("%1 (%2 ticks)").arg(what).arg(took, 0, 'f', 1);
        out.worstNotJudgedTicks = late;
        return out;
    }
    const double allowed = boundTicks + seqtables::kWakeUpsPerGap * late;
    if (took > allowed)
        out.problem = QStringLiteral("%1: %2 ticks, expected at most %3 (%4, the main thread %5 ticks late at worst)")
                          .arg(what)
                          .arg(took, 0, 'f', 1)
                          .arg(allowed, 0, 'f', 1)
                          .arg(boundTicks)
                          .arg(late, 0, 'f', 1);
    return out;
}

// Ends a real-time test function whose every other check passed as skipped,
// with the reason, when some of its upper bounds could not be judged (a
// seqtables::Judgement): a busy machine is no fault of the program, and a
// bound that was not judged is never a silent pass.
#define KESTROW_SKIP_IF_NOT_JUDGED(judgement)                                                                 \
    do {                                                                                                      \
        if (!(judgement).notJudged.isEmpty())                                                                 \
            QSKIP(qPrintable((judgement).notJudgedText()));                                                   \
    } while (false)
