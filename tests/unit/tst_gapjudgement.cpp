// How the real-time tests judge the gaps a link saw: exact lower bounds,
// a byte stamped late judged with the gaps before it, and upper bounds that
// allow for how late the machine was measured to wake threads. A judge that
// passed a wrong wait, or failed a right one on a busy machine, would make
// every end-to-end write test worthless.
#include "SequenceTables.h"

#include <QTest>

namespace {

using seqtables::byte;
using seqtables::Item;

// Four bytes: a ten-tick gap, then two one-tick gaps (as a text line's
// characters are spaced).
constexpr Item kTable[] = {byte(0x61, 0), byte(0x62, 10), byte(0x63, 1), byte(0x64, 1)};

} // namespace

class TestGapJudgement : public QObject
{
    Q_OBJECT
private slots:
    void judgement_data();
    void judgement();
};

void TestGapJudgement::judgement_data()
{
    QTest::addColumn<bool>("usb");            // else the pseudo-terminal
    QTest::addColumn<QList<double>>("ticks"); // when each byte was seen
    QTest::addColumn<double>("machineLate");  // the worst wake-up measured, in ticks
    QTest::addColumn<QString>("problem");     // empty: the gaps are accepted

    QTest::newRow("pseudo-terminal, every gap as wanted")
        << false << QList<double>{0, 10.02, 11.03, 12.05} << 0.0 << QString();
    // The second byte was read two ticks late: the gap after it looks short
    // by as much as the gap before it looks long.
    QTest::newRow("pseudo-terminal, a byte stamped late")
        << false << QList<double>{0, 12, 12.1, 13.1} << 0.0 << QString();
    // The reader woke once for three bytes that had left a tick apart.
    QTest::newRow("pseudo-terminal, three bytes read at once")
        << false << QList<double>{0, 12.5, 12.5, 12.5} << 0.0 << QString();
    QTest::newRow("pseudo-terminal, a wait too short")
        << false << QList<double>{0, 10.02, 10.5, 11.5} << 0.0
        << "write 2 (63): 0.5 ticks after the write before, expected 1 at least; from write 0 on, 10.5 ticks where "
           "11 must have passed";
    QTest::newRow("pseudo-terminal, a wait missing")
        << false << QList<double>{0, 10.02, 10.03, 11.05} << 0.0
        << "write 2 (63): 0 ticks after the write before, expected 1 at least; from write 0 on, 10 ticks where 11 "
           "must have passed";
    // The first byte has no gap before it: its stamp may be as late as the
    // machine wakes threads (three wake-ups' worth).
    QTest::newRow("pseudo-terminal, first byte late on a busy machine")
        << false << QList<double>{1, 10.02, 11.03, 12.05} << 0.5 << QString();
    QTest::newRow("pseudo-terminal, first byte late on a quiet machine")
        << false << QList<double>{1, 10.02, 11.03, 12.05} << 0.01
        << "write 1 (62): 9 ticks after the write before, expected 10 at least; from write 0 on, 9 ticks where 10 "
           "must have passed";
    QTest::newRow("pseudo-terminal, a gap too long on a quiet machine")
        << false << QList<double>{0, 16.5, 17.5, 18.5} << 0.01
        << "write 1 (62): 16.5 ticks after the write before, expected 10, at most 6 more (0 of them for the "
           "machine's lateness)";
    QTest::newRow("pseudo-terminal, the same gap on a busy machine")
        << false << QList<double>{0, 16.5, 17.5, 18.5} << 0.2 << QString();
    // The FT_Write log stamps each write as it is made: nothing may be short.
    QTest::newRow("USB, every gap as wanted") << true << QList<double>{0, 10, 11, 12} << 0.0 << QString();
    QTest::newRow("USB, a gap short by a hair")
        << true << QList<double>{0, 10, 10.99, 12} << 0.5
        << "write 2 (63): 1 ticks after the write before, expected 1 at least";
    QTest::newRow("USB, a byte late then one on time")
        << true << QList<double>{0, 12, 12.5, 13.5} << 0.5
        << "write 2 (63): 0.5 ticks after the write before, expected 1 at least";
}

void TestGapJudgement::judgement()
{
    QFETCH(bool, usb);
    QFETCH(QList<double>, ticks);
    QFETCH(double, machineLate);
    QFETCH(QString, problem);
    const QList<seqtables::Write> want = seqtables::writesOf(kTable);
    QList<seqtables::Seen> seen;
    for (qsizetype i = 0; i < ticks.size(); ++i)
        seen.append({want[i].bytes, ticks[i], true, usb});
    QCOMPARE(seqtables::mismatch(seen, want, usb ? seqtables::kUsb : seqtables::kPseudoTerminal, machineLate),
             problem);
}

QTEST_MAIN(TestGapJudgement)
#include "tst_gapjudgement.moc"
