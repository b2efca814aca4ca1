// cusim: a simulated central unit on a pseudo-terminal. Prints the
// terminal's path, then every byte written into it with its time in ticks
// (1/60 s since cusim started), and, as an Intellibox or a CC-Schnitte-2,
// each line or frame received and each answer sent, until Ctrl+C. Kestrow
// lists only the system's serial ports, so it cannot choose the terminal;
// anything else that writes to a tty can (the tests and scripts/bench-write
// run Kestrow's window against the same simulator inside their own process).
//
//   cusim [--6051|--intellibox|--ccs2] [--silent] [--split] [--doubled]
//         [--delay MS] [--answer LINE=TEXT ...]
#include "CentralUnitSimulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTimer>

#include <csignal>
#include <cstdio>

namespace {

using Sim = CentralUnitSimulator;

// The handler only sets this flag, the one kind of write a handler may make; the timer below reads
// it and quits the loop from the main thread.
volatile std::sig_atomic_t stopRequested = 0;

void onSignal(int)
{
    stopRequested = 1;
}

// Truncates: 25 ms is 1.5 ticks and gives 1.
long long ticksOf(qint64 ns)
{
    return ns * 60 / 1000000000LL;
}

// Printable bytes as they are, the others as <hex>.
QByteArray shown(const QByteArray &bytes)
{
    QByteArray out;
    for (const char c : bytes) {
        const auto b = quint8(c);
        // Byte 0x0D becomes "<0D>"; 0x7F and above are shown in hex too.
        if (b >= 0x20 && b < 0x7f)
            out.append(c);
        else
            out.append('<' + QByteArray::number(b, 16).rightJustified(2, '0').toUpper() + '>');
    }
    return out;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("cusim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A simulated central unit on a pseudo-terminal."));
    parser.addHelpOption();
    const QCommandLineOption i6051(QStringLiteral("6051"), QStringLiteral("6050/6051 interface: answers nothing (default)."));
    const QCommandLineOption intellibox(QStringLiteral("intellibox"), QStringLiteral("Intellibox: answers text lines beginning with X."));
    const QCommandLineOption ccs2(QStringLiteral("ccs2"), QStringLiteral("CC-Schnitte-2: answers each 13-byte frame."));
    const QCommandLineOption silent(QStringLiteral("silent"), QStringLiteral("Answer nothing."));
    const QCommandLineOption split(QStringLiteral("split"), QStringLiteral("Write each answer (each reply frame) in two parts."));
    const QCommandLineOption doubled(QStringLiteral("doubled"), QStringLiteral("CC-Schnitte-2: answer each frame with the reply frame twice in one write."));
    const QCommandLineOption delay(QStringLiteral("delay"), QStringLiteral("Answer MS milliseconds late."), QStringLiteral("MS"));
    const QCommandLineOption answer(QStringLiteral("answer"), QStringLiteral("Intellibox: answer LINE with TEXT."), QStringLiteral("LINE=TEXT"));
    parser.addOptions({i6051, intellibox, ccs2, silent, split, doubled, delay, answer});
    parser.process(app);

    // More than one mode is refused with status 2, the status of every command-line error here.
    if (int(parser.isSet(i6051)) + int(parser.isSet(intellibox)) + int(parser.isSet(ccs2)) > 1) {
        std::fprintf(stderr, "cusim: choose one of --6051, --intellibox, --ccs2\n");
        return 2;
    }
    // With no mode option the simulator is the 6050/6051 interface.
    const Sim::Mode mode = parser.isSet(intellibox) ? Sim::Mode::Intellibox
                           : parser.isSet(ccs2)     ? Sim::Mode::CCSchnitte2
                                                    : Sim::Mode::Interface6051;
    Sim simulator(mode);
    simulator.setSilent(parser.isSet(silent));
    simulator.setSplitAnswers(parser.isSet(split));
    // The one --split option turns on both split answers and partial frames.
    simulator.setPartialFrames(parser.isSet(split));
    simulator.setTwoFramesInOneWrite(parser.isSet(doubled));
    if (parser.isSet(delay)) {
        bool ok = false;
        const int ms = parser.value(delay).toInt(&ok);
        // Refuses text that is not a number, and negative values; 0 is accepted.
        if (!ok || ms < 0) {
            std::fprintf(stderr, "cusim: --delay wants milliseconds, not %s\n", qPrintable(parser.value(delay)));
            return 2;
        }
        simulator.setAnswerDelayMs(ms);
    }
    for (const QString &pair : parser.values(answer)) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        // eq <= 0 refuses a pair without '=' (index -1) and one with an empty LINE ("=OK"); TEXT
        // may be empty. "XGO=OK" answers the line "XGO" with "OK".
        if (eq <= 0) {
            std::fprintf(stderr, "cusim: --answer wants LINE=TEXT, not %s\n", qPrintable(pair));
            return 2;
        }
        simulator.setIntelliboxAnswer(pair.left(eq).toLatin1(), pair.mid(eq + 1).toLatin1());
    }

    // A simulator that cannot start ends with 1, apart from the 2 of bad options.
    if (!simulator.start()) {
        std::fprintf(stderr, "cusim: %s\n", qPrintable(simulator.errorText()));
        return 1;
    }
    switch (mode) {
    case Sim::Mode::Interface6051:
        std::printf("cusim: 6050/6051 interface (answers nothing)\n");
        break;
    case Sim::Mode::Intellibox:
        std::printf("cusim: Intellibox (answers text lines; unscripted lines get \"OK\")%s\n",
                    parser.isSet(silent) ? ", silent" : "");
        break;
    case Sim::Mode::CCSchnitte2:
        std::printf("cusim: CC-Schnitte-2 (answers each 13-byte frame with its response bit set)%s\n",
                    parser.isSet(silent) ? ", silent" : "");
        break;
    }
    std::printf("cusim: listening on %s; Ctrl+C ends.\n"
                "cusim: Kestrow lists only the system's serial ports and cannot open this terminal; write into it\n"
                "cusim: yourself (e.g. printf 'XGO\\r' > %s), or see scripts/bench-write for whole writes of\n"
                "cusim: Kestrow's window into this simulator.\n",
                qPrintable(simulator.slavePath()), qPrintable(simulator.slavePath()));
    std::printf("%10s %8s  %4s  %s\n", "tick", "+ticks", "hex", "char");
    // Flushed so that a program reading the output through a pipe, where stdout is fully buffered,
    // learns the path now.
    std::fflush(stdout);

    // Set only now: Ctrl+C before this point ends the program in the default way.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);

    // How much of each list the simulator keeps has been printed; each timer round prints only
    // what lies beyond.
    qsizetype shownBytes = 0;
    qsizetype shownLines = 0;
    qsizetype shownFrames = 0;
    qsizetype shownSent = 0;
    // -1 while no byte was seen, so the first byte's gap is 0.
    qint64 previousNs = -1;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &app, [&] {
        // The bytes after the first shownBytes; shownBytes then grows by their number, so none is
        // printed twice.
        const QList<Sim::Received> fresh = simulator.receivedSince(shownBytes);
        for (const Sim::Received &r : fresh) {
            // Bytes at 100 ms and 150 ms print ticks 6 and 9, and the second a gap of ticksOf(50
            // ms) = 3.
            const long long gap = previousNs < 0 ? 0 : ticksOf(r.ns - previousNs);
            // A byte outside printable ASCII shows as '.'; its hex column still gives it.
            const char c = (r.byte >= 0x20 && r.byte < 0x7f) ? char(r.byte) : '.';
            std::printf("%10lld %8lld  0x%02X  %c\n", ticksOf(r.ns), gap, unsigned(r.byte), c);
            previousNs = r.ns;
        }
        shownBytes += fresh.size();
        bool printed = !fresh.isEmpty();

        const QList<QByteArray> lines = simulator.lines();
        // lines() gives the whole list each time; the index carries on from shownLines, and any
        // line printed sets printed.
        for (; shownLines < lines.size(); ++shownLines, printed = true)
            std::printf("cusim: line \"%s\"\n", shown(lines[shownLines]).constData());
        const QList<QByteArray> frames = simulator.frames();
        for (; shownFrames < frames.size(); ++shownFrames, printed = true)
            std::printf("cusim: frame %s\n", frames[shownFrames].toHex(' ').toUpper().constData());
        const QList<Sim::Sent> sent = simulator.sent();
        for (; shownSent < sent.size(); ++shownSent, printed = true) {
            const Sim::Sent &s = sent[shownSent];
            // CC-Schnitte-2 answers are binary frames, shown as hex; the other modes' answers are
            // quoted text through shown().
            std::printf("%10lld cusim: sent %s\n", ticksOf(s.ns),
                        mode == Sim::Mode::CCSchnitte2 ? s.bytes.toHex(' ').toUpper().constData()
                                                       : ('"' + shown(s.bytes) + '"').constData());
        }
        // Rounds with nothing new do not flush.
        if (printed)
            std::fflush(stdout);
        // Checked after this round's printing, so what arrived before Ctrl+C is still shown.
        if (stopRequested)
            app.quit();
    });
    // Every 10 ms, less than a tick (about 16.7 ms).
    timer.start(10);
    const int rc = app.exec();
    // shownBytes counts the bytes printed, which is all those received up to the last timer round.
    std::printf("cusim: %lld bytes received.\n", static_cast<long long>(shownBytes));
    return rc;
}
