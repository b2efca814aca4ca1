// Register-write benchmark: writes one register several times through each
// central unit, through the real main window and the real serial port code,
// to the central-unit simulator on a pseudo-terminal, answering every
// question at once. For each write it prints
//   - 6021 and Intellibox: how long the bytes took from the first to the
//     last, as the simulator received them, less the time a question was
//     open in between, against the waits the sequence makes between them
//     (goal: at most 1 % more);
//   - CC-Schnitte-2 (no waits between its two frames): the time from the go
//     frame's first byte to the register frame's last byte, and from the
//     click on Set to the go frame, both less the time the question was open;
//   - the process's processor time during the write against its wall time
//     (goal: at most 2 %; the waits sleep, they do not spin),
// then the median with min/max spread of each.
//
//   bench_write [6021|ib|ccs2|all] [RUNS]
//     the central unit (default all) and the writes for each (default 3 for
//     the 6021 and the Intellibox, 5 for the CC-Schnitte-2); either order.

#include "CentralUnitSimulator.h"
#include "KestrowTest.h"

#include "links/Serial1.h"
#include "links/SerialPorts.h"
#include "framework/Ticks.h"
#include "mainwindow/WindowMFX.h"

#include "BenchCommon.h"
#include "framework/Application.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <vector>

namespace {

constexpr double SpanGoal = 1.01;
constexpr double CpuGoal = 0.02;
constexpr double NsPerTick = framework::kNsPerTick;

enum class Unit { M6021, Intellibox, CCSchnitte2 };

QByteArray bytesOf(std::initializer_list<int> values)
{
    QByteArray out;
    for (int b : values)
        out += char(b);
    return out;
}

// What one central unit's benchmark writes and expects.
struct UnitCase
{
    Unit unit;
    const char *word;  // on the command line
    const char *title; // in the report
    int deviceRow;     // in PopupMenuDevice
    CentralUnitSimulator::Mode mode;
    int defaultRuns;
    int regV;
    int value;
    int questions;     // asked in one write
    QByteArray expected;
    // The ticks the sequence waits between its first and its last byte; 0
    // when it has no waits there.
    int waitTicks;
};

// 6021, register 5 := 80. From the first stop byte to the last go byte:
//   97, w; 97, 1 s                              10 + 60  =  70
//   turn: 0, w; 80, w; 15, w; 80, w; 96, 1 s    40 + 60  = 100
//   register: 0 80 0 5 15 (w each); 5, 2 s      50 + 120 = 170
//   value: 0 5 15 80 0 (w each); 80, 2 s        50 + 120 = 170
//   97, 1 s; 96 (the last byte)                       60 =  60
//                                                         = 570 ticks
// The reset question comes before the first byte.
constexpr int Waits6021 = 570;

// Intellibox, register 5 := 80, override box ticked, precheck off. A text
// line waits one tick after each of its characters and none after its CR, so
// a line of k characters has k one-tick gaps between its first byte and CR.
// From the 'X' of "X@@" to the CR of the last "XPT1":
//   "X@@"  3 gaps; 10 s                       3 + 600 = 603
//   "XID1" 4 gaps; 1 s                        4 +  60 =  64
//   "XNR0" 4 gaps; 1 s                        4 +  60 =  64
//   (questions 14 and 15: no wait; their open time is taken off)
//   "XPT1" 4 gaps; 1 s                        4 +  60 =  64
//   turn: 0, w; 80, w; 15, w; 80, 1 s        30 +  60 =  90
//   "XPT0" 4 gaps; 1 s                        4 +  60 =  64
//   register: 0 80 0 5 15 (w each); 5, 2 s   50 + 120 = 170
//   value: 0 5 15 80 0 (w each); 80, 2 s     50 + 120 = 170
//   97, 1 s; 96, w                           60 +  10 =  70
//   "XPT1" 4 gaps, then its CR (the last byte)          4
//                                                     = 1363 ticks
// 1340 of them are waits of the sequence, 23 the gaps inside text lines.
constexpr int WaitsIntellibox = 1363;

QList<UnitCase> unitCases()
{
    using Mode = CentralUnitSimulator::Mode;
    return {
        {Unit::M6021, "6021", "6021", 0, Mode::Interface6051, 3, 5, 80, 1,
         bytesOf({97, 97, 0, 80, 15, 80, 96, 0, 80, 0, 5, 15, 5, 0, 5, 15, 80, 0, 80, 97, 96}), Waits6021},
        {Unit::Intellibox, "ib", "Intellibox (override ticked, precheck off)", 1, Mode::Intellibox, 3, 5, 80, 2,
         QByteArray("X@@\rXID1\rXNR0\rXPT1\r") + bytesOf({0, 80, 15, 80}) + QByteArray("XPT0\r")
             + bytesOf({0, 80, 0, 5, 15, 5, 0, 5, 15, 80, 0, 80, 97, 96}) + QByteArray("XPT1\r"),
         WaitsIntellibox},
        // DCC address 3: loc id 0xC000 + 3, CV 29 := 6.
        {Unit::CCSchnitte2, "ccs2", "CC-Schnitte-2 (DCC address 3)", 2, Mode::CCSchnitte2, 5, 29, 6, 1,
         QByteArray::fromHex("00000300050000000001000000") + QByteArray::fromHex("00100300080000C003001D0600"), 0},
    };
}

// Answers every question with Continue as soon as its dialog is shown, and
// records when it was shown and when it was answered.
class QuestionClock : public QObject
{
public:
    struct Open
    {
        qint64 shownNs;
        qint64 answeredNs;
    };
    QList<Open> open;

    QuestionClock() { qApp->installEventFilter(this); }
    ~QuestionClock() override { qApp->removeEventFilter(this); }

    // The time questions were open within [fromNs, toNs].
    qint64 openWithin(qint64 fromNs, qint64 toNs) const
    {
        qint64 sum = 0;
        for (const Open &o : open)
            sum += std::max<qint64>(0, std::min(toNs, o.answeredNs) - std::max(fromNs, o.shownNs));
        return sum;
    }
    qint64 openInAll() const { return openWithin(0, std::numeric_limits<qint64>::max()); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A question's dialog is shown inside its own modal loop; the answer
        // goes in at that loop's first pass.
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            if (widget->isWindow() && widget->isModal()) {
                const qint64 shown = framework::MonotonicNanoseconds();
                QPointer<QWidget> dialog(widget);
                QTimer::singleShot(0, this, [this, dialog, shown] { answer(dialog, shown, 0); });
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void answer(QPointer<QWidget> dialog, qint64 shown, int tries)
    {
        if (!dialog)
            return;
        auto *button = dialog->findChild<QAbstractButton *>(QStringLiteral("PushButtonOkay"));
        if (!button || QApplication::activeModalWidget() != dialog.data()) {
            if (tries < 1000)
                QTimer::singleShot(1, this, [this, dialog, shown, tries] { answer(dialog, shown, tries + 1); });
            return;
        }
        open.append({shown, framework::MonotonicNanoseconds()});
        button->click();
    }
};

// One central unit: a fresh simulator and a fresh main window on its port.
class Bench
{
public:
    explicit Bench(const UnitCase &c)
        : m_case(c), m_sim(c.mode)
    {
    }

    ~Bench()
    {
        if (WindowMFX *w = WindowMFX::existing()) {
            w->Serial1()->close();
            w->close();
        }
        // The closed window is deleted before the simulator goes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    bool prepare()
    {
        if (!m_sim.start()) {
            std::fprintf(stderr, "bench_write: no simulator: %s\n", qPrintable(m_sim.errorText()));
            return false;
        }
        const QString slave = m_sim.slavePath();
        engine::SetSerialPortEnumerator([slave] { return QList<engine::SerialPortInfo>{{QStringLiteral("cusim"), slave}}; });
        if (WindowMFX *w = WindowMFX::existing())
            w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_window = WindowMFX::instance();
        const auto &ui = m_window->ui;

        ui.PopupMenuDevice->setCurrentIndex(m_case.deviceRow);
        emit ui.PopupMenuDevice->activated(m_case.deviceRow);
        QComboBox *ports = ui.PopupMenuPort;
        if (ports->count() < 3 || ports->itemText(2) != QStringLiteral("cusim")) {
            std::fprintf(stderr, "bench_write: the simulator's port is not in the port list\n");
            return false;
        }
        ports->setCurrentIndex(2);
        emit ports->activated(2);
        if (m_case.unit == Unit::Intellibox) {
            ui.CheckBoxIBprecheckSO->setChecked(false);
            ui.CheckBoxIBoverrideSO->setChecked(true);
        }
        if (m_case.unit == Unit::CCSchnitte2) {
            ui.RadioButtonFXorMFX[3]->click(); // DCC
            ui.EditFieldMM2Addr->setText(QStringLiteral("3"));
        }
        return true;
    }

    // One write; false (with the reason printed) when it did not end with
    // the expected bytes and a results row.
    bool runOnce(int number)
    {
        const auto &ui = m_window->ui;
        m_sim.clear();
        kestrowtest::resetRecords();
        const int rows = ui.ListBoxResults->topLevelItemCount();
        ui.EditFieldRegV->setText(QString::number(m_case.regV));
        ui.EditFieldValue->setText(QString::number(m_case.value));
        QuestionClock questions;

        const qint64 wall0 = framework::MonotonicNanoseconds();
        const long long cpu0 = bench::processCpuNs();
        ui.PushButtonApply->click(); // returns when the write has ended
        const long long cpu1 = bench::processCpuNs();
        const qint64 wall1 = framework::MonotonicNanoseconds();

        m_sim.waitForBytes(int(m_case.expected.size()), 2000);
        const QList<CentralUnitSimulator::Received> got = m_sim.received();
        const bool written = ui.ListBoxResults->topLevelItemCount() == rows + 1;
        const bool bytesRight = m_sim.bytes() == m_case.expected;
        const bool asked = questions.open.size() == m_case.questions;
        if (!written || !bytesRight || !asked) {
            std::printf("write %d: FAILED: %s; %d of %d question%s answered; %lld byte%s received:", number,
                        written ? "the write reported success" : "no results row was added",
                        int(questions.open.size()), m_case.questions, m_case.questions == 1 ? "" : "s",
                        static_cast<long long>(got.size()), got.size() == 1 ? "" : "s");
            for (const CentralUnitSimulator::Received &r : got)
                std::printf(" %d", r.byte);
            std::printf("\n");
            for (const QString &box : kestrowtest::messageBoxes())
                std::printf("  message box: %s\n", qPrintable(box));
            std::fflush(stdout);
            return false;
        }

        const double cpuMs = (cpu1 - cpu0) / 1e6;
        const double wallMs = (wall1 - wall0) / 1e6;
        const double load = cpuMs / wallMs;
        const double questionMs = questions.openInAll() / 1e6;
        m_load.push_back(load);
        m_question.push_back(questionMs);

        const qint64 first = got.first().ns;
        const qint64 last = got.last().ns;
        const qint64 questionInSpan = questions.openWithin(first, last);
        std::printf("write %d: bytes as expected (%lld); ", number, static_cast<long long>(got.size()));
        if (m_case.waitTicks > 0) {
            const double spanTicks = (last - first) / NsPerTick;
            const double questionTicks = questionInSpan / NsPerTick;
            const double ratio = (spanTicks - questionTicks) / m_case.waitTicks;
            m_ratio.push_back(ratio);
            std::printf("first to last byte %.2f ticks - questions %.2f ticks = %.2f / %d = %.4f; ", spanTicks,
                        questionTicks, spanTicks - questionTicks, m_case.waitTicks, ratio);
        } else {
            const double frameMs = (last - first - questionInSpan) / 1e6;
            const double setToGoMs = (first - wall0 - questions.openWithin(wall0, first)) / 1e6;
            m_frames.push_back(frameMs);
            m_setToGo.push_back(setToGoMs);
            std::printf("go frame to register frame %.3f ms, Set to go frame %.3f ms (questions excluded); ",
                        frameMs, setToGoMs);
        }
        std::printf("questions open %.1f ms; cpu %.1f ms / wall %.1f ms = %.4f\n", questionMs, cpuMs, wallMs, load);
        std::fflush(stdout);
        return true;
    }

    void summary(int runs, int failed) const
    {
        const size_t n = m_load.size();
        std::printf("%s, summary over %zu write%s", m_case.title, n, n == 1 ? "" : "s");
        if (failed)
            std::printf(" (%d of %d FAILED)", failed, runs);
        std::printf(":\n");
        if (n == 0)
            return;
        std::printf("  %-44s %9s %9s %9s   %s\n", "", "median", "min", "max", "goal");
        // Each figure with `decimals` places, the goal too.
        const auto row = [](const char *what, const std::vector<double> &values, int decimals, double goal) {
            const bench::Spread s = bench::spreadOf(values);
            std::printf("  %-44s %9.*f %9.*f %9.*f", what, decimals, s.median, decimals, s.min, decimals, s.max);
            if (goal > 0)
                std::printf("   <= %.*f: %s", decimals, goal, bench::verdict(s, goal, decimals));
            std::printf("\n");
        };
        if (m_case.waitTicks > 0)
            row("(first to last byte - questions) / waits", m_ratio, 4, SpanGoal);
        else {
            row("go frame to register frame - questions (ms)", m_frames, 3, 0);
            row("Set to go frame - questions (ms)", m_setToGo, 3, 0);
        }
        row("questions open (ms)", m_question, 1, 0);
        // Without waits the whole write is work: the goal, which is about
        // not spinning while waiting, has nothing to judge there.
        row("cpu / wall over the whole write", m_load, 4, m_case.waitTicks > 0 ? CpuGoal : 0);
        if (m_case.waitTicks == 0)
            std::printf("  (this write has no waits: nearly all of its wall time is work, so cpu / wall has no "
                        "goal here; the simulator stamps each read, so two frames read at once are 0 ms "
                        "apart)\n");
    }

private:
    const UnitCase &m_case;
    CentralUnitSimulator m_sim;
    WindowMFX *m_window = nullptr;
    std::vector<double> m_ratio, m_frames, m_setToGo, m_question, m_load;
};

void usage(const char *program)
{
    std::fprintf(stderr, "usage: %s [6021|ib|ccs2|all] [RUNS]   (RUNS: a whole number from 1)\n", program);
}

} // namespace

int main(int argc, char *argv[])
{
    const QList<UnitCase> cases = unitCases();
    QByteArray unitWord = "all";
    int runs = 0; // 0: each unit's default
    bool unitGiven = false;
    if (argc > 3) {
        usage(argv[0]);
        return 2;
    }
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg = QByteArray(argv[i]).toLower();
        const bool isUnit = arg == "all" || std::any_of(cases.begin(), cases.end(), [&](const UnitCase &c) {
                                return arg == c.word;
                            });
        if (isUnit && !unitGiven) {
            unitWord = arg;
            unitGiven = true;
        } else if (isUnit || runs != 0 || !bench::parseCount(argv[i], &runs)) {
            usage(argv[0]);
            return 2;
        }
    }

    qputenv("QT_QPA_PLATFORM", "offscreen");
    framework::Application application(argc, argv);
    // No system port is listed, not even by the window the start-up opens.
    engine::SetSerialPortEnumerator([] { return QList<engine::SerialPortInfo>{}; });
    kestrowtest::startProgram(0);

    bool allRight = true;
    for (const UnitCase &c : cases) {
        if (unitWord != "all" && unitWord != c.word)
            continue;
        const int count = runs > 0 ? runs : c.defaultRuns;
        std::printf("Kestrow %s write of register %d := %d, offscreen, %d write%s", c.title, c.regV, c.value, count,
                    count == 1 ? "" : "s");
        if (c.waitTicks > 0)
            std::printf("; waits between first and last byte: %d ticks\n", c.waitTicks);
        else
            std::printf("; no waits between the frames\n");
        std::fflush(stdout);

        Bench bench(c);
        if (!bench.prepare())
            return 1;
        int failed = 0;
        for (int i = 1; i <= count; ++i) {
            if (!bench.runOnce(i))
                ++failed;
        }
        bench.summary(count, failed);
        std::printf("\n");
        std::fflush(stdout);
        if (failed)
            allRight = false;
    }
    if (!allRight)
        std::printf("SOME WRITES FAILED OR SENT WRONG BYTES\n");
    return allRight ? 0 : 1;
}
