// How the real-time tests judge the gaps a link saw, stamped as the program
// made each write: lower bounds exact whatever the machine did, upper bounds
// with room for how late the program's thread was during each gap, and not
// judged at all (but said so) where that thread could not keep time. A judge
// that passed a wrong wait, or failed a right one on a busy machine, would
// make every end-to-end write test worthless.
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
    QTest::addColumn<QList<double>>("ticks");      // when each write was made
    QTest::addColumn<QList<double>>("lateDuring"); // how late the thread was during the gap before each write
    QTest::addColumn<QString>("problem");          // empty: the gaps are accepted
    QTest::addColumn<QStringList>("notJudged");

    const QList<double> quiet = {0, 0.1, 0.1, 0.1};
    QTest::newRow("every gap as wanted") << QList<double>{0, 10, 11, 12} << quiet << QString() << QStringList();
    QTest::newRow("a gap short by a hair")
        << QList<double>{0, 10, 10.99, 12} << quiet
        << "write 2 (63): 0.99 ticks after the write before, expected 1 at least" << QStringList();
    QTest::newRow("a wait missing")
        << QList<double>{0, 10, 10, 11} << quiet << "write 2 (63): 0 ticks after the write before, expected 1 at least"
        << QStringList();
    // A late write makes the gap after it look short; the program's own
    // stamps cannot be late that way, so it is a fault.
    QTest::newRow("a byte late then one on time")
        << QList<double>{0, 12, 12.5, 13.5} << quiet
        << "write 2 (63): 0.5 ticks after the write before, expected 1 at least" << QStringList();
    // However busy the machine, a short gap is the program's fault.
    QTest::newRow("a short gap on a busy machine")
        << QList<double>{0, 9, 10, 11} << QList<double>{0, 30, 30, 30}
        << "write 1 (62): 9 ticks after the write before, expected 10 at least" << QStringList();
    QTest::newRow("a gap too long on a quiet machine")
        << QList<double>{0, 16.5, 17.5, 18.5} << quiet
        << "write 1 (62): 16.5 ticks after the write before, expected 10, at most 6.3 more (0.3 of them for the main "
           "thread's lateness)"
        << QStringList();
    // Three wake-ups of the thread, each 1.5 ticks late: 6 + 4.5 ticks.
    QTest::newRow("the same gap, the thread a little late during it")
        << QList<double>{0, 16.5, 17.5, 18.5} << QList<double>{0, 1.5, 0.1, 0.1} << QString() << QStringList();
    QTest::newRow("a gap too long for the lateness measured")
        << QList<double>{0, 21, 22, 23} << QList<double>{0, 1.5, 0.1, 0.1}
        << "write 1 (62): 21 ticks after the write before, expected 10, at most 10.5 more (4.5 of them for the main "
           "thread's lateness)"
        << QStringList();
    // Too late to keep time: that gap's upper bound is left alone, and said
    // to be; the others are judged.
    QTest::newRow("a long gap while the thread was too late")
        << QList<double>{0, 80, 81, 82} << QList<double>{0, 6.5, 0.1, 0.1} << QString()
        << QStringList{QStringLiteral("the gap before write 1")};
    QTest::newRow("a long gap after the thread was too late")
        << QList<double>{0, 80, 81, 90} << QList<double>{0, 6.5, 0.1, 0.1}
        << "write 3 (64): 9 ticks after the write before, expected 1, at most 6.3 more (0.3 of them for the main "
           "thread's lateness)"
        << QStringList{QStringLiteral("the gap before write 1")};
    QTest::newRow("the thread too late throughout")
        << QList<double>{0, 80, 90, 100} << QList<double>{0, 40, 40, 40} << QString()
        << QStringList{QStringLiteral("the gap before write 1"), QStringLiteral("the gap before write 2"),
                       QStringLiteral("the gap before write 3")};
}

void TestGapJudgement::judgement()
{
    QFETCH(QList<double>, ticks);
    QFETCH(QList<double>, lateDuring);
    QFETCH(QString, problem);
    QFETCH(QStringList, notJudged);
    const QList<seqtables::Write> want = seqtables::writesOf(kTable);
    QList<seqtables::Seen> seen;
    for (qsizetype i = 0; i < ticks.size(); ++i)
        seen.append({want[i].bytes, ticks[i], true, true});
    const auto lateness = [&](double from, double to) {
        for (qsizetype i = 1; i < ticks.size(); ++i)
            if (ticks[i - 1] == from && ticks[i] == to)
                return lateDuring[i];
        return -1.0;
    };
    const seqtables::Judgement j = seqtables::judge(seen, want, seqtables::kUsb, lateness);
    QCOMPARE(j.problem, problem);
    QCOMPARE(j.notJudged, notJudged);
}

QTEST_MAIN(TestGapJudgement)
#include "tst_gapjudgement.moc"
