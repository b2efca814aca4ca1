/*
 * Runs the test object under Qt Test with an extra text log in a temporary folder, then makes the
 * exit status from Qt Test's failure count and that log's last totals line. runTests runs
 * QTest::qExec once and reads the log, and exitStatus decides the status. A run asked only to list
 * functions or data tags, or for help, gets Qt Test's own status with the arguments as given.
 */
#include "TestMain.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace kestrowtest {

int runTests(QObject *test, int argc, char **argv)
{
    QStringList args;
    bool ownOutput = false;
    for (int i = 0; i < argc; ++i) {
        args << QString::fromLocal8Bit(argv[i]);
        // Index 0 is the program's path, never an option, so only later arguments can be the
        // caller's -o.
        if (i > 0 && args.constLast() == QLatin1String("-o"))
            ownOutput = true;
    }
    // Asked only to list or explain: nothing runs, nothing to count.
    for (const QString &a : args.mid(1))
        if (a == QLatin1String("-functions") || a == QLatin1String("-datatags") || a == QLatin1String("-help")
            || a == QLatin1String("--help"))
            return QTest::qExec(test, argc, argv);

    const QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "FAIL!  : cannot make a folder for the test counts: %s\n",
                     qPrintable(dir.errorString()));
        return 1;
    }
    const QString counts = dir.filePath(QStringLiteral("counts.txt"));
    // A second logger, with the counts; any -o given turns the console's
    // off, so it is asked for again unless the caller chose the outputs.
    if (!ownOutput)
        args << QStringLiteral("-o") << QStringLiteral("-,txt");
    args << QStringLiteral("-o") << counts + QStringLiteral(",txt");

    const int failures = QTest::qExec(test, args);
    QFile file(counts);
    QByteArray text;
    // The log is read only after a run with no failures, the only case in which exitStatus looks
    // at it.
    if (failures == 0 && file.open(QIODevice::ReadOnly))
        text = file.readAll();
    const int status = exitStatus(failures, text);
    // Only a missing log, or one without totals, gets this message; a log that shows a failure
    // also gives 1, but without it.
    if (failures == 0 && status == 1 && !text.contains("Totals: "))
        std::fprintf(stderr, "FAIL!  : the test counts were not written (%s)\n", qPrintable(counts));
    return status;
}

int exitStatus(int failures, const QByteArray &counts)
{
    // A failure count equal to kSkippedExitCode becomes 1, so that it cannot pass for a skip.
    if (failures != 0)
        return failures == kSkippedExitCode ? 1 : failures;
    static const QRegularExpression totals(
        QStringLiteral("^Totals: (\\d+) passed, (\\d+) failed, (\\d+) skipped"), QRegularExpression::MultilineOption);
    QRegularExpressionMatch last;
    // The last totals line counts: "Totals: 5 passed, 0 failed, 2 skipped" has 0 failed and 2
    // skipped, so the status is kSkippedExitCode.
    for (auto it = totals.globalMatch(QString::fromUtf8(counts)); it.hasNext();)
        last = it.next();
    if (!last.hasMatch())
        return 1;
    if (last.captured(2).toInt() > 0)
        return 1;
    return last.captured(3).toInt() > 0 ? kSkippedExitCode : 0;
}

} // namespace kestrowtest
