#include "KestrowTest.h"

#include "framework/Dialogs.h"
#include "framework/Pictures.h"
#include "framework/Ticks.h"
#include "mainwindow/WindowMFX.h"
#include "shell/App.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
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
    auto elapsed = std::make_shared<QElapsedTimer>();
    elapsed->start();
    QObject::connect(timer, &QTimer::timeout, [timer, buttonName, questionOut, elapsed, timeoutMs] {
        auto finish = [timer] {
            timer->stop();
            timer->deleteLater();
            --g_pending;
        };
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal) {
            if (elapsed->elapsed() > timeoutMs) {
                ++g_unanswered;
                finish();
            }
            return;
        }
        if (questionOut) {
            if (auto *text = modal->findChild<QLabel *>(QStringLiteral("StaticTextMessage")))
                *questionOut = text->text();
        }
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
    auto elapsed = std::make_shared<QElapsedTimer>();
    auto answered = std::make_shared<QPointer<QWidget>>();
    elapsed->start();
    QObject::connect(timer, &QTimer::timeout, [=] {
        QWidget *modal = QApplication::activeModalWidget();
        // A dialog already answered may still be on its way out.
        if (!modal || modal == answered->data()) {
            if (elapsed->elapsed() > timeoutMs) {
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
        if (questionsOut) {
            auto *text = modal->findChild<QLabel *>(QStringLiteral("StaticTextMessage"));
            *questionsOut << (text ? text->text() : QString());
        }
        *answered = modal;
        remaining->removeFirst();
        elapsed->restart();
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
