#pragma once

// What each programming sequence puts on the line, written out once by hand:
// the bytes, text lines and frames in order, the ticks before each, whether
// CTS flow control is on while each goes out, and where the questions come.
// Every link's observation is checked against these tables: the fake link
// (unit tests), the real serial port on a pseudo-terminal (a recorder around
// the link, with the simulator's recording for the bytes on the line) and the
// USB adapter (the fake D2XX library's log of FT_Write calls). How the links
// differ is stated in their LinkRule values below, not in the tests.
//
// Needs Qt Core only. The values are literal: never derive them from the
// sequences under test.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <functional>
#include <span>

namespace seqtables {

// One thing a sequence does, in order.
struct Item
{
    enum class Kind {
        Byte,     // one command byte (`value`), one write
        Line,     // an Intellibox text line (`text`, without its CR): each
                  // character one write, one tick apart, then the CR
        Frame,    // a CC-Schnitte-2 frame (`text`: 13 bytes in hex), one write
        Question, // the question `text` (in English) is asked
        EndIfCancelled, // a Cancel given to the question before ends the
                        // sequence here
    };
    Kind kind = Kind::Byte;
    int value = 0;
    const char *text = "";
    // Ticks since the last byte before (0 for the first): the first byte of
    // a line, the frame or the byte leaves at least this long after it.
    int gapTicks = 0;
    // CTS flow control is on while it goes out (the CTS box ticked).
    bool cts = true;
};

constexpr Item byte(int value, int gapTicks, bool cts = true)
{
    return {Item::Kind::Byte, value, "", gapTicks, cts};
}
constexpr Item line(const char *text, int gapTicks)
{
    return {Item::Kind::Line, 0, text, gapTicks, true};
}
constexpr Item frame(const char *hex, int gapTicks)
{
    return {Item::Kind::Frame, 0, hex, gapTicks, true};
}
constexpr Item question(const char *text)
{
    return {Item::Kind::Question, 0, text, 0, true};
}
constexpr Item endIfCancelled()
{
    return {Item::Kind::EndIfCancelled, 0, "", 0, true};
}

// The questions, as the English window asks them.
inline constexpr char kReset6021[] = "Please reset the mrkl6021 by pressing GO and STOP simultaneously for several "
                                     "seconds until '99' blinks in the display.";
inline constexpr char kSetSpecialOptions[] =
    "You must set the IB manually: Special option 25 = 0 and Special option 907 = 1...";
inline constexpr char kLocoProtocol[] = "Please set manually the loco-protocol to 'Motorola old' for addr = 80...";
inline constexpr char kProgrammingTrack[] = "Please place only the loco which you want to program onto the separate "
                                            "programming track (PT) connected to the Intellibox...";
inline constexpr char kOnlyThisLoco[] = "Please place only the loco which you want to program onto the tracks "
                                        "connected to the CC-Schnitte-2...";

// --- The sequences ------------------------------------------------------------

// 6021 (through the 6050/6051 interface): value 80 into register 5. The
// turn and go commands and the final go go out with CTS flow control off.
inline constexpr int k6021Register = 5;
inline constexpr int k6021Value = 80;
inline constexpr Item k6021Write[] = {
    question(kReset6021), endIfCancelled(),
    byte(0x61, 0), byte(0x61, 10),                                                  // stop, stop
    byte(0x00, 60, false), byte(0x50, 10, false), byte(0x0F, 10, false), byte(0x50, 10, false), // turn for 80
    byte(0x60, 10, false),                                                          // go
    byte(0x00, 60), byte(0x50, 10), byte(0x00, 10), byte(0x05, 10), byte(0x0F, 10), byte(0x05, 10), // register 5
    byte(0x00, 120), byte(0x05, 10), byte(0x0F, 10), byte(0x50, 10), byte(0x00, 10), byte(0x50, 10), // value 80
    byte(0x61, 120), byte(0x60, 60, false),                                         // stop, go
};
// Ticks waited after the last byte.
inline constexpr int k6021TicksAfterLast = 10;

// Intellibox: value 80 into register 5; special options neither checked
// first nor overridden (set by hand when asked).
inline constexpr int kIntelliboxRegister = 5;
inline constexpr int kIntelliboxValue = 80;
inline constexpr Item kIntelliboxWrite[] = {
    line("X@@", 0),                                                                 // cold start
    question(kSetSpecialOptions), endIfCancelled(),
    question(kLocoProtocol), endIfCancelled(),
    question(kProgrammingTrack), endIfCancelled(),
    line("XPT1", 600),                                                              // programming track on
    byte(0, 60), byte(80, 10), byte(15, 10), byte(80, 10),                          // turn for 80
    line("XPT0", 60),                                                               // programming track off
    byte(0, 60), byte(80, 10), byte(0, 10), byte(5, 10), byte(15, 10), byte(5, 10), // register 5
    byte(0, 120), byte(5, 10), byte(15, 10), byte(80, 10), byte(0, 10), byte(80, 10), // value 80
    byte(97, 120), byte(96, 60, false),                                             // stop, go
    line("XPT1", 10),                                                               // programming track on
};

// Intellibox as above, with the special options overridden by command
// (the override box ticked).
inline constexpr Item kIntelliboxWriteOverride[] = {
    line("X@@", 0),                                                                 // cold start
    line("XID1", 600), line("XNR0", 60),                                            // 907 := 1, 25 := 0
    question(kLocoProtocol), endIfCancelled(),
    question(kProgrammingTrack), endIfCancelled(),
    line("XPT1", 60),                                                               // programming track on
    byte(0, 60), byte(80, 10), byte(15, 10), byte(80, 10),                          // turn for 80
    line("XPT0", 60),                                                               // programming track off
    byte(0, 60), byte(80, 10), byte(0, 10), byte(5, 10), byte(15, 10), byte(5, 10), // register 5
    byte(0, 120), byte(5, 10), byte(15, 10), byte(80, 10), byte(0, 10), byte(80, 10), // value 80
    byte(97, 120), byte(96, 60, false),                                             // stop, go
    line("XPT1", 10),                                                               // programming track on
};

// Intellibox as the first, with the special options checked first (the
// precheck box ticked): two queries three seconds apart.
inline constexpr Item kIntelliboxWritePrecheck[] = {
    line("XSO907", 0), line("XSO25", 180),                                          // the queries
    line("X@@", 180),                                                               // cold start
    question(kSetSpecialOptions), endIfCancelled(),
    question(kLocoProtocol), endIfCancelled(),
    question(kProgrammingTrack), endIfCancelled(),
    line("XPT1", 600),                                                              // programming track on
    byte(0, 60), byte(80, 10), byte(15, 10), byte(80, 10),                          // turn for 80
    line("XPT0", 60),                                                               // programming track off
    byte(0, 60), byte(80, 10), byte(0, 10), byte(5, 10), byte(15, 10), byte(5, 10), // register 5
    byte(0, 120), byte(5, 10), byte(15, 10), byte(80, 10), byte(0, 10), byte(80, 10), // value 80
    byte(97, 120), byte(96, 60, false),                                             // stop, go
    line("XPT1", 10),                                                               // programming track on
};
// Intellibox with both boxes ticked: the queries, the cold start, then the
// special options overridden by command instead of the question about them.
inline constexpr Item kIntelliboxWriteOverridePrecheck[] = {
    line("XSO907", 0), line("XSO25", 180),                                          // the queries
    line("X@@", 180),                                                               // cold start
    line("XID1", 600), line("XNR0", 60),                                            // 907 := 1, 25 := 0
    question(kLocoProtocol), endIfCancelled(),
    question(kProgrammingTrack), endIfCancelled(),
    line("XPT1", 60),                                                               // programming track on
    byte(0, 60), byte(80, 10), byte(15, 10), byte(80, 10),                          // turn for 80
    line("XPT0", 60),                                                               // programming track off
    byte(0, 60), byte(80, 10), byte(0, 10), byte(5, 10), byte(15, 10), byte(5, 10), // register 5
    byte(0, 120), byte(5, 10), byte(15, 10), byte(80, 10), byte(0, 10), byte(80, 10), // value 80
    byte(97, 120), byte(96, 60, false),                                             // stop, go
    line("XPT1", 10),                                                               // programming track on
};
inline constexpr int kIntelliboxTicksAfterLast = 10;

// CC-Schnitte-2: value 6 into register 29 of the DCC loco with address 3
// (loc id 0xC003). The question comes before the go frame; the go frame
// goes out even when the user cancels (the track is powered either way).
inline constexpr int kCCSchnitte2Address = 3; // DCC
inline constexpr int kCCSchnitte2Register = 29;
inline constexpr int kCCSchnitte2Value = 6;
inline constexpr Item kCCSchnitte2Write[] = {
    question(kOnlyThisLoco),
    frame("00000300050000000001000000", 0),                                         // go
    endIfCancelled(),
    frame("00100300080000C003001D0600", 0),                                         // the new value
};
inline constexpr int kCCSchnitte2TicksAfterLast = 0;

// --- The step messages ----------------------------------------------------------

// What the window's message area shows during each write, in order, in
// English: the register and value are the tables' (every question answered
// Continue, the Intellibox's override box ticked).
inline constexpr const char *k6021Steps[] = {
    "Please reset the mrkl6021 by pressing GO and STOP simultaneously for several seconds...",
    "Sending STOP command...",
    "Sending TURN command for Addr=80...",
    "Sending GO command...",
    "Sending RegV number...",
    "Sending new value for RegV...",
    "Terminate decoder programming by sending STOP and GO command...",
};
inline constexpr const char *kIntelliboxOverrideSteps[] = {
    "Sending IB cold-start command...",
    "Overriding Special option 907 by sending ID1 command...",
    "Overriding Special option 25 by sending NR1 command...",
    "Please set manually the loco-protocol to 'Motorola old' for addr = 80...",
    "Please place the loco which you want to program onto the separate programming track (PT) connected to the "
    "Intellibox...",
    "Sending PT 'on' command...",
    "Sending TURN command for Addr=80...",
    "Sending PT 'off' command...",
    "Sending RegV number...",
    "Sending new value for RegV...",
    "Terminate decoder programming by sending STOP and GO command...",
    "Sending PT 'on' command...",
};
inline constexpr const char *kCCSchnitte2Steps[] = {
    "Please place only the loco which you want to program onto the tracks connected to the CC-Schnitte-2...",
    "Sending GO command...",
    "Sending new value for RegV...",
};

inline QStringList stepsOf(std::span<const char *const> steps)
{
    QStringList out;
    for (const char *step : steps)
        out << QString::fromUtf8(step);
    return out;
}

// --- The links ----------------------------------------------------------------

// How each link writes a table and how a test sees it. Every observer stamps
// each write as the program makes it, on the program's own thread (the fake
// link's record on the fake clock, a recorder around the real serial link,
// the fake D2XX library's FT_Write log), so a stamp is never late against the
// program's own waits: each gap is at least the table's, exactly.
struct LinkRule
{
    const char *name;
    // A gap seen may be this many ticks longer than the table's where the
    // machine took nothing from the program's thread (see judge()): what a
    // correct program needs for the write itself, its drain and showing the
    // step.
    double lateTicks;
    // The whole write, from its first write to its last, may be this many
    // ticks longer per gap than the sum of the table's gaps (and the
    // question time for each question) where the machine took nothing from
    // the program: the little each wait ends late by on a quiet machine (a
    // tenth of a tick on the average) adds up.
    double wholeLateTicksPerGap;
    // Before each write made with flow control on, and only then, CTS is
    // read once (FT_GetModemStatus in the log).
    bool readsCtsBeforePacedWrite;
    // The first write after a question may come this many ticks later
    // still: the time the real window takes to show and close the dialogs
    // (the fake window answers at once, in no time).
    int questionTicks;
};

inline constexpr LinkRule kFakeLink = {"fake link", 0, 0, false, 0};
inline constexpr LinkRule kSerialPort = {"serial port", 1.5, 0.5, false, 6};
inline constexpr LinkRule kUsb = {"USB adapter", 1.5, 0.5, true, 6};

// --- Reading a table ------------------------------------------------------------

using Items = std::span<const Item>;

// Every table, for tests that run them all.
struct Table
{
    const char *name;
    Items items;
    int ticksAfterLast; // ticks waited after the last write
};
inline constexpr Table kTables[] = {
    {"6021", k6021Write, k6021TicksAfterLast},
    {"Intellibox", kIntelliboxWrite, kIntelliboxTicksAfterLast},
    {"Intellibox, override", kIntelliboxWriteOverride, kIntelliboxTicksAfterLast},
    {"Intellibox, precheck", kIntelliboxWritePrecheck, kIntelliboxTicksAfterLast},
    {"Intellibox, override and precheck", kIntelliboxWriteOverridePrecheck, kIntelliboxTicksAfterLast},
    {"CC-Schnitte-2", kCCSchnitte2Write, kCCSchnitte2TicksAfterLast},
};

// One write the table expects: one byte, one character of a line or its CR,
// or a whole frame.
struct Write
{
    QByteArray bytes;
    int gapTicks = 0;
    bool cts = true;
    bool afterQuestion = false; // a question was asked since the write before
};

namespace detail {
inline void appendWrites(QList<Write> &out, const Item &item)
{
    switch (item.kind) {
    case Item::Kind::Byte:
        out.append({QByteArray(1, char(item.value)), item.gapTicks, item.cts});
        break;
    case Item::Kind::Line: {
        // The characters one tick apart, then the CR a tick after the last.
        const QByteArray text(item.text);
        for (qsizetype i = 0; i < text.size(); ++i)
            out.append({text.mid(i, 1), i == 0 ? item.gapTicks : 1, item.cts});
        out.append({QByteArray(1, '\r'), text.isEmpty() ? item.gapTicks : 1, item.cts});
        break;
    }
    case Item::Kind::Frame:
        out.append({QByteArray::fromHex(item.text), item.gapTicks, item.cts});
        break;
    case Item::Kind::Question:
    case Item::Kind::EndIfCancelled:
        break;
    }
}
} // namespace detail

// The writes made when question number `cancelled` (0 = the first) is
// answered Cancel and those before it Continue (-1: none is cancelled).
inline QList<Write> writesIfCancelled(Items items, int cancelled)
{
    QList<Write> out;
    int asked = -1;
    bool askedSinceWrite = false;
    for (const Item &item : items) {
        if (item.kind == Item::Kind::Question) {
            ++asked;
            askedSinceWrite = true;
        }
        if (item.kind == Item::Kind::EndIfCancelled && cancelled >= 0 && asked == cancelled)
            break;
        const qsizetype before = out.size();
        detail::appendWrites(out, item);
        if (out.size() > before && askedSinceWrite) {
            out[before].afterQuestion = true;
            askedSinceWrite = false;
        }
    }
    return out;
}

// Every write of the whole sequence (every question answered Continue).
inline QList<Write> writesOf(Items items)
{
    return writesIfCancelled(items, -1);
}

// All bytes of the writes, in order.
inline QByteArray bytesOf(const QList<Write> &writes)
{
    QByteArray out;
    for (const Write &w : writes)
        out += w.bytes;
    return out;
}

// The questions, in order.
inline QStringList questionsOf(Items items)
{
    QStringList out;
    for (const Item &item : items)
        if (item.kind == Item::Kind::Question)
            out << QString::fromUtf8(item.text);
    return out;
}

// Writes and questions in one ordered log, every question answered
// Continue: "write <hex>" (a line's characters each their own write) and
// "ask <question>".
inline QStringList logOf(Items items)
{
    QStringList out;
    for (const Item &item : items) {
        if (item.kind == Item::Kind::Question) {
            out << QStringLiteral("ask ") + QString::fromUtf8(item.text);
            continue;
        }
        QList<Write> writes;
        detail::appendWrites(writes, item);
        for (const Write &w : writes)
            out << QStringLiteral("write ") + QString::fromLatin1(w.bytes.toHex());
    }
    return out;
}

// The ticks from the first write to the last (the tables' ...TicksAfterLast
// give the wait after it).
inline int ticksOf(const QList<Write> &writes)
{
    int ticks = 0;
    for (qsizetype i = 1; i < writes.size(); ++i)
        ticks += writes[i].gapTicks;
    return ticks;
}

// --- Checking a link's observation --------------------------------------------

// One write as a link saw it, stamped as the program made it.
struct Seen
{
    QByteArray bytes;
    double tick = 0; // when, in ticks from any origin (fractions allowed)
    bool cts = true; // CTS flow control was on
    bool ctsRead = false; // CTS was read since the write before
};

// How the program's main thread kept time during an interval (a timer on
// that thread measures it), and what of its lateness the kernel shows as the
// program's own (see MachineLoad.h): the time it ran, and the time it slept
// in calls of its own. The rest of the lateness is the machine's and is
// excused.
struct Lateness
{
    double ticks = 0;      // how long the main thread was behind its timers in the interval
    double worstTicks = 0; // its worst lateness at once
    double ownTicks = 0;   // how much of that was the program's own for certain
    // How much more may have been its own, or the machine's: the kernel's
    // account cannot tell (its work while the machine was short of memory).
    double unsureTicks = 0;
    // Time in the interval the thread was not behind its timer that may
    // have been the machine's all the same (the same reason).
    double unplacedTicks = 0;
    QString unsure;        // why, when there is any
    bool known = true;     // the kernel's account was there for the interval
    QString missing;       // what of it was missing, when not
    QString account;       // the program's own time in words, e.g. "it ran for 0.2 ticks and slept 0.0 in calls of its own"
    // The lateness that was the machine's for certain.
    double excused() const { return std::max(0.0, ticks - ownTicks - unsureTicks); }
    // The lateness that may have been the machine's.
    double excusedAtMost() const { return std::max(0.0, ticks - ownTicks) + unplacedTicks; }
};
// The lateness between two moments, in ticks on the clock of Seen::tick.
// The fake clock has none.
using LatenessDuring = std::function<Lateness(double fromTick, double toTick)>;

// An upper bound on a gap is the table's gap plus the link's lateTicks (plus
// the question time after a question); on the whole write, from its first
// write to its last, the sum of the table's gaps plus the link's
// wholeLateTicksPerGap for each gap (plus the question time for each
// question). A time within its bound passes whatever the machine did. A time
// over it may be longer by the main thread's lateness then that was not the
// program's own; any more is a fault. A bound is left unjudged, and the test
// says so and why, only when the kernel's account of that time is missing,
// or cannot tell whether what took the time was the program or the machine
// (its work while the main thread itself was short of memory, or time
// behind that no look of the watcher saw).
// Lower bounds do not depend on the machine.

// The sanitizer build runs many times slower by design: its upper bounds are
// not judged at all (.ci/run says so once), its lower bounds exactly as
// anywhere.
#ifdef KESTROW_SANITIZED_BUILD
inline constexpr bool kUpperBoundsJudged = false;
#else
inline constexpr bool kUpperBoundsJudged = true;
#endif

// One upper bound judged.
struct Upper
{
    enum class Verdict { Met, NotJudged, Exceeded };
    Verdict verdict = Verdict::Met;
    double allowed = 0;   // the bound, with the lateness that was not the program's own added to it
    Lateness lateness;    // looked at only for a time over its bound
};

// Judges `took` ticks against `bound`: asks for the lateness only when the
// bound was overshot. Met when it is within the bound and the lateness that
// was the machine's for certain; exceeded when it is over the bound and all
// the lateness that may have been the machine's; otherwise (or without the
// kernel's account) not judged. `judged` false: every upper bound is met.
inline Upper judgeUpper(double took, double bound, const std::function<Lateness()> &lateness,
                        bool judged = kUpperBoundsJudged)
{
    Upper out;
    out.allowed = bound;
    if (!judged || took <= bound)
        return out;
    out.lateness = lateness ? lateness() : Lateness{};
    if (!out.lateness.known) {
        out.verdict = Upper::Verdict::NotJudged;
        return out;
    }
    out.allowed = bound + out.lateness.excused();
    if (took <= out.allowed)
        return out;
    out.allowed = bound + out.lateness.excusedAtMost();
    out.verdict = took > out.allowed ? Upper::Verdict::Exceeded : Upper::Verdict::NotJudged;
    return out;
}

// What the thread did during an overshoot, in words.
inline QString overshootText(const Upper &u)
{
    const Lateness &l = u.lateness;
    if (!l.known)
        return QStringLiteral("the kernel's account of the main thread missing: %1").arg(l.missing);
    return QStringLiteral("the main thread behind its timers for %1 ticks, up to %2 at once, %3 of them its own%4%5")
        .arg(l.ticks, 0, 'f', 1)
        .arg(l.worstTicks, 0, 'f', 1)
        .arg(l.ownTicks, 0, 'f', 1)
        .arg(l.unsureTicks > 0 || l.unplacedTicks > 0
                 ? QStringLiteral(" and up to %1 more, and %2 while not behind, not known to be the machine's or its "
                                  "own (%3)")
                       .arg(l.unsureTicks, 0, 'f', 1)
                       .arg(l.unplacedTicks, 0, 'f', 1)
                       .arg(l.unsure)
                 : QString())
        .arg(l.account.isEmpty() ? QString() : QStringLiteral(": ") + l.account);
}

struct Judgement
{
    // What is wrong, in words that say which write, which bytes, which gap;
    // empty when everything judged agrees with the table.
    QString problem;
    // What could not be judged against its upper bound (e.g. "the gap before
    // write 12"), and for each, how long it took and why it was not judged.
    QStringList notJudged;
    QStringList excuses;

    QString notJudgedText() const
    {
        QStringList parts;
        for (qsizetype i = 0; i < notJudged.size(); ++i)
            parts << notJudged[i] + QStringLiteral(" (") + excuses.value(i) + QLatin1Char(')');
        return QStringLiteral("%1 upper bound%2 not judged (the kernel's account missing, the main thread short of "
                              "memory, or time behind no look saw): ")
                   .arg(notJudged.size())
                   .arg(notJudged.size() == 1 ? "" : "s")
            + parts.join(QStringLiteral("; "));
    }
};

// Judges one upper bound and puts its verdict into `out` in words: a
// problem when it was exceeded, a note when it could not be judged. `what`
// names the time, e.g. "the gap before write 3 (64)".
inline void judgeBound(Judgement &out, const QString &what, double took, double bound,
                       const std::function<Lateness()> &lateness, bool judged = kUpperBoundsJudged)
{
    const Upper upper = judgeUpper(took, bound, lateness, judged);
    const auto ticks = [](double t) { return QString::number(std::round(t * 100) / 100); };
    if (upper.verdict == Upper::Verdict::NotJudged) {
        out.notJudged << what;
        out.excuses << QStringLiteral("%1 ticks, %2 allowed; %3").arg(ticks(took), ticks(bound), overshootText(upper));
    } else if (upper.verdict == Upper::Verdict::Exceeded && out.problem.isEmpty()) {
        out.problem = QStringLiteral("%1: %2 ticks, expected at most %3 and the %4 of its lateness that were not the "
                                     "program's own (%5)")
                          .arg(what, ticks(took), ticks(bound), ticks(upper.allowed - bound), overshootText(upper));
    }
}

// Judges what a link saw against the table: the bytes and the CTS setting
// of every write, in order; every gap at least the table's ticks, exactly;
// and every gap's and the whole write's upper bound as described above (no
// lateness given: judged as on a machine that takes nothing from the
// program; `upperBounds` false: not judged, as in the sanitizer build).
inline Judgement judge(const QList<Seen> &seen, const QList<Write> &want, const LinkRule &rule,
                       const LatenessDuring &lateness = {}, bool upperBounds = kUpperBoundsJudged)
{
    Judgement out;
    QByteArray all;
    for (const Seen &s : seen)
        all += s.bytes;
    if (seen.size() != want.size() || all.size() != bytesOf(want).size()) {
        out.problem = QStringLiteral("%1: %2 writes, expected %3 (%4, expected %5)")
                          .arg(QLatin1String(rule.name))
                          .arg(seen.size())
                          .arg(want.size())
                          .arg(QString::fromLatin1(all.toHex(' ')), QString::fromLatin1(bytesOf(want).toHex(' ')));
        return out;
    }
    const auto ticks = [](double t) { return std::round(t * 100) / 100; };
    double wholeBound = rule.wholeLateTicksPerGap * double(std::max<qsizetype>(0, want.size() - 1));
    for (qsizetype i = 0; i < want.size(); ++i) {
        const QString bytes = QString::fromLatin1(want[i].bytes.toHex(' '));
        if (seen[i].bytes != want[i].bytes) {
            out.problem = QStringLiteral("write %1 is %2, expected %3")
                              .arg(i)
                              .arg(QString::fromLatin1(seen[i].bytes.toHex(' ')), bytes);
            return out;
        }
        if (seen[i].cts != want[i].cts) {
            out.problem = QStringLiteral("write %1 (%2) went out with CTS flow control %3, expected %4")
                              .arg(i)
                              .arg(bytes)
                              .arg(seen[i].cts ? "on" : "off", want[i].cts ? "on" : "off");
            return out;
        }
        if (rule.readsCtsBeforePacedWrite && seen[i].ctsRead != want[i].cts) {
            out.problem = QStringLiteral("write %1 (%2): CTS %3 read before it")
                              .arg(i)
                              .arg(bytes)
                              .arg(seen[i].ctsRead ? "was" : "was not");
            return out;
        }
        if (i == 0)
            continue;
        const double gap = seen[i].tick - seen[i - 1].tick;
        const QString which = QStringLiteral("write %1 (%2): %3 ticks after the write before, expected %4")
                                  .arg(i)
                                  .arg(bytes)
                                  .arg(ticks(gap))
                                  .arg(want[i].gapTicks);
        if (gap < want[i].gapTicks) {
            out.problem = which + QStringLiteral(" at least");
            return out;
        }
        const double question = want[i].afterQuestion ? rule.questionTicks : 0;
        wholeBound += want[i].gapTicks + question;
        const double slack = rule.lateTicks + question;
        judgeBound(out, QStringLiteral("the gap before write %1 (%2)").arg(i).arg(bytes), gap,
                   want[i].gapTicks + slack,
                   [&] { return lateness ? lateness(seen[i - 1].tick, seen[i].tick) : Lateness{}; }, upperBounds);
        if (!out.problem.isEmpty())
            return out;
    }
    if (seen.size() < 2)
        return out;
    // The small delays a gap may have add up over a whole write: the whole
    // is bounded as tightly as one gap.
    const double whole = seen.constLast().tick - seen.constFirst().tick;
    judgeBound(out, QStringLiteral("the whole write, from its first write to its last"), whole, wholeBound, [&] {
        return lateness ? lateness(seen.constFirst().tick, seen.constLast().tick) : Lateness{};
    }, upperBounds);
    return out;
}

// What is wrong with what a link saw, judged on a thread that is never late
// (the fake link and the fake clock: every bound exact, in every build);
// empty when it agrees with the table.
inline QString mismatch(const QList<Seen> &seen, const QList<Write> &want, const LinkRule &rule)
{
    return judge(seen, want, rule, {}, true).problem;
}

} // namespace seqtables
