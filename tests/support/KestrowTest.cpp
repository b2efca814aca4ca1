#include "KestrowTest.h"
#include "RecordingLink.h"

#include "engine/LineBusy.h"
#include "framework/Dialogs.h"
#include "framework/Pictures.h"
#include "framework/Ticks.h"
#include "links/SystemLinks.h"
#include "mainwindow/WindowMFX.h"
#include "shell/App.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QTest>
#include <QEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace kestrowtest {

namespace {
int g_beeps = 0;
int g_pending = 0;
int g_unanswered = 0;
QStringList g_boxes;

// How long a dialog may stay open with nobody answering it before it counts
// as a question the test did not expect.
constexpr int kUnexpectedQuestionMs = 2000;

// The test function (and data row) that is running, to tell whether an
// answerer still belongs to it.
QByteArray currentTest()
{
    const char *function = QTest::currentTestFunction();
    if (!function)
        return {};
    QByteArray name(function);
    if (const char *tag = QTest::currentDataTag())
        name += '(' + QByteArray(tag) + ')';
    return name;
}

void failTest(const QString &message)
{
    if (QTest::currentTestFunction())
        QTest::qFail(qPrintable(message), __FILE__, __LINE__);
    else
        qCritical("%s", qPrintable(message));
}

// The question a dialog asks: the text of its message label.
QString questionOf(QWidget *dialog)
{
    if (auto *text = dialog->findChild<QLabel *>(QStringLiteral("StaticTextMessage")))
        return text->text();
    return dialog->windowTitle();
}

// Rejects a dialog nobody answers, so the code that asked goes on as after
// Cancel and the test fails with the question instead of waiting for ctest's
// timeout.
void watchForUnexpectedQuestions()
{
    static QTimer *watch = nullptr;
    if (watch)
        return;
    watch = new QTimer(QCoreApplication::instance());
    watch->setInterval(50);
    auto seen = std::make_shared<QPointer<QWidget>>();
    auto open = std::make_shared<QElapsedTimer>();
    QObject::connect(watch, &QTimer::timeout, [seen, open] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal) {
            *seen = nullptr;
            return;
        }
        if (modal != seen->data()) {
            *seen = modal;
            open->start();
            return;
        }
        if (open->elapsed() < kUnexpectedQuestionMs)
            return;
        *seen = nullptr;
        const QString question = questionOf(modal);
        if (auto *cancel = modal->findChild<QAbstractButton *>(QStringLiteral("PushButtonCancel")))
            cancel->click();
        else if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
        failTest(QStringLiteral("A question the test did not expect, rejected: \"%1\"").arg(question));
    });
    watch->start();
}

// How long an answerer waits with neither a dialog open nor the line busy
// (no write, port check or direct command running that could ask) before
// its question counts as missing.
constexpr int kMissingQuestionMs = 2000;

// When an answerer gives up: its question has not come by its deadline, or
// nothing that could still ask it has been running for kMissingQuestionMs, or
// the test function that expected it has ended. It fails the test then.
class AnswerDeadline
{
public:
    AnswerDeadline(int timeoutMs)
        : m_timeoutMs(timeoutMs)
        , m_test(currentTest())
    {
        m_elapsed.start();
        m_idle.start();
    }

    // A question was answered: the next one has its own deadline.
    void restart()
    {
        m_elapsed.restart();
        m_idle.restart();
    }

    // Called on each pass while no dialog waits for this answerer.
    bool givesUp(const QString &buttonName)
    {
        if (currentTest() != m_test) {
            failTest(QStringLiteral("The question %1 expected (to be answered with %2) never came")
                         .arg(QString::fromLatin1(m_test), buttonName));
            return true;
        }
        if (QApplication::activeModalWidget() || engine::LineBusy::held())
            m_idle.restart();
        if (m_elapsed.elapsed() > m_timeoutMs || m_idle.elapsed() > kMissingQuestionMs) {
            failTest(QStringLiteral("The question to be answered with %1 did not come (%2 ms since %3)")
                         .arg(buttonName)
                         .arg(m_elapsed.elapsed())
                         .arg(m_elapsed.elapsed() > m_timeoutMs ? QStringLiteral("the answer was set up")
                                                                 : QStringLiteral("anything could ask it")));
            return true;
        }
        return false;
    }

private:
    int m_timeoutMs;
    QByteArray m_test;
    QElapsedTimer m_elapsed;
    QElapsedTimer m_idle;
};
} // namespace

void startProgram(int language)
{
    if (!App::instance()) {
        framework::SetResourceFolder(QStringLiteral(KESTROW_TEST_RESOURCES));
        framework::uiHooks().beep = [] { ++g_beeps; };
        framework::uiHooks().messageBox = [](const QString &text) { g_boxes << text; };
        // Tests close and reopen the main window; that must not end the run.
        QApplication::setQuitOnLastWindowClosed(false);
        App::_Startup();
        watchForUnexpectedQuestions();
    }
    App::instance()->gLanguage = language;
}

int beeps() { return g_beeps; }
QStringList messageBoxes() { return g_boxes; }
void resetRecords()
{
    g_beeps = 0;
    g_boxes.clear();
    g_unanswered = 0;
}

void answerNextQuestion(const QString &buttonName, QString *questionOut, int timeoutMs)
{
    auto *timer = new QTimer;
    timer->setInterval(5);
    ++g_pending;
    auto deadline = std::make_shared<AnswerDeadline>(timeoutMs);
    QObject::connect(timer, &QTimer::timeout, [timer, buttonName, questionOut, deadline] {
        auto finish = [timer] {
            timer->stop();
            timer->deleteLater();
            --g_pending;
        };
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal) {
            if (deadline->givesUp(buttonName)) {
                ++g_unanswered;
                finish();
            }
            return;
        }
        if (questionOut)
            *questionOut = questionOf(modal);
        if (auto *button = modal->findChild<QAbstractButton *>(buttonName)) {
            finish();
            button->click();
        }
    });
    timer->start();
}

void answerQuestions(const QStringList &buttonNames, QStringList *questionsOut, int timeoutMs)
{
    if (buttonNames.isEmpty())
        return;
    auto *timer = new QTimer;
    timer->setInterval(5);
    ++g_pending;
    auto remaining = std::make_shared<QStringList>(buttonNames);
    auto deadline = std::make_shared<AnswerDeadline>(timeoutMs);
    auto answered = std::make_shared<QPointer<QWidget>>();
    QObject::connect(timer, &QTimer::timeout, [=] {
        QWidget *modal = QApplication::activeModalWidget();
        // A dialog already answered may still be on its way out.
        if (!modal || modal == answered->data()) {
            if (deadline->givesUp(remaining->first())) {
                g_unanswered += remaining->size();
                timer->stop();
                timer->deleteLater();
                --g_pending;
            }
            return;
        }
        auto *button = modal->findChild<QAbstractButton *>(remaining->first());
        if (!button)
            return;
        if (questionsOut)
            *questionsOut << questionOf(modal);
        *answered = modal;
        remaining->removeFirst();
        deadline->restart();
        if (remaining->isEmpty()) {
            timer->stop();
            timer->deleteLater();
            --g_pending;
        }
        button->click();
    });
    timer->start();
}

int pendingQuestions() { return g_pending; }
int unansweredQuestions() { return g_unanswered; }

PaintedTexts::PaintedTexts(QLabel *label)
    : QObject(label)
{
    label->installEventFilter(this);
}

bool PaintedTexts::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint) {
        const QString text = static_cast<QLabel *>(watched)->text();
        if (!text.isEmpty() && (texts.isEmpty() || texts.last() != text))
            texts << text;
    }
    return false;
}

QStringList clickRecordingMessages(QAbstractButton *button, QLabel *messages)
{
    auto *painted = new PaintedTexts(messages);
    button->click();
    const QStringList texts = painted->texts;
    delete painted;
    return texts;
}

void pickRow(QComboBox *list, int row)
{
    list->setCurrentIndex(row);
    emit list->activated(row);
}

void recordSerialWrites(std::function<bool()> lineCts, std::function<void(RecordingLink *)> made)
{
    WindowMFX::SetLinkMaker([lineCts, made](QObject *owner) {
        engine::Links links = engine::MakeSystemLinks(App::instance()->gFTDId2xxDriver, owner);
        for (engine::LinkOfKind &l : links) {
            if (l.kind == engine::PortRef::Kind::Serial && l.link) {
                auto *recorder = new RecordingLink(l.link, lineCts, owner);
                l.link = recorder;
                made(recorder);
            }
        }
        return links;
    });
}

WindowMFX *reopenMainWindow(int language)
{
    if (WindowMFX *w = WindowMFX::existing())
        w->close();
    App::instance()->gLanguage = language;
    WindowMFX *w = WindowMFX::instance();
    if (!QTest::qWaitForWindowExposed(w))
        qWarning("the main window was not exposed");
    return w;
}

bool waitUntil(const std::function<bool()> &pred, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > timeoutMs)
            return false;
        framework::IdlePass();
    }
    return true;
}

} // namespace kestrowtest
