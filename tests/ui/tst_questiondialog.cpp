/*
 * Tests the Cancel/Continue question dialog that MessageWithCancel and AskToContinue open: how
 * each way of answering maps to the result, its button captions per language, its fixed layout,
 * and that it opens centred over and owned by the main window. The question runs a modal loop and
 * returns only once answered. Each test therefore arms onNextDialog first; its polling timer finds
 * the dialog from inside that loop, reads what it needs, and answers it. initTestCase starts the
 * program once, so App::instance() and the main window exist for every test.
 */
#include "KestrowTest.h"
#include "auxwindows/WindowCV29.h"

#include "framework/Dialogs.h"
#include "mainwindow/WindowMFX.h"
#include "shell/App.h"
#include "shell/WindowCancelOkay.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include "TestMain.h"

class TestQuestionDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void answers_data();
    void answers();
    void captions_data();
    void captions();
    void form();
    void centredOverTheMainWindow();
    void writeQuestionOverTheMainWindowWhateverIsInFront();
};

namespace {
// Answers the next dialog with an action on it, once it is the modal widget.
void onNextDialog(std::function<void(WindowCancelOkay *)> act)
{
    // Polls rather than firing once, because the dialog appears only after the caller has entered
    // the blocking call. The timer has no parent and deletes itself once it finds the dialog.
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        // Only a WindowCancelOkay is acted on; any other modal widget is passed over until the
        // next tick.
        if (auto *d = qobject_cast<WindowCancelOkay *>(QApplication::activeModalWidget())) {
            // Stopped before acting, so a later tick cannot act a second time while act's click or
            // close is still running.
            timer->stop();
            timer->deleteLater();
            act(d);
        }
    });
    timer->start();
}
} // namespace

void TestQuestionDialog::initTestCase()
{
    kestrowtest::startProgram(0);
}

// Continue and Return answer yes; Cancel, Escape and the close box answer no.
void TestQuestionDialog::answers_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("goOn");
    QTest::newRow("Continue") << "continue" << true;
    QTest::newRow("Return") << "return" << true;
    QTest::newRow("Cancel") << "cancel" << false;
    QTest::newRow("Escape") << "escape" << false;
    QTest::newRow("close box") << "close" << false;
}

void TestQuestionDialog::answers()
{
    QFETCH(QString, how);
    QFETCH(bool, goOn);
    QString shown;
    // shown is captured by reference. That is sound because the lambda runs inside
    // MessageWithCancel, before this function reaches the checks.
    onNextDialog([how, &shown](WindowCancelOkay *d) {
        shown = d->StaticTextMessage()->text();
        if (how == QLatin1String("continue"))
            d->PushButtonOkay()->click();
        else if (how == QLatin1String("cancel"))
            d->PushButtonCancel()->click();
        else if (how == QLatin1String("return"))
            QTest::keyClick(d, Qt::Key_Return);
        else if (how == QLatin1String("escape"))
            QTest::keyClick(d, Qt::Key_Escape);
        else
            d->close();
    });
    QCOMPARE(App::instance()->MessageWithCancel(QStringLiteral("Ready?")), goOn);
    QCOMPARE(shown, QStringLiteral("Ready?"));
    // gUserCancel holds the opposite of the returned answer.
    QCOMPARE(App::instance()->gUserCancel, !goOn);
}

// Language 4 (Dutch) gets the English captions.
void TestQuestionDialog::captions_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("cancel");
    QTest::addColumn<QString>("okay");
    QTest::newRow("English") << 0 << "Cancel" << "Continue";
    QTest::newRow("French") << 1 << "Abort" << "Continuer";
    QTest::newRow("German") << 2 << "Abbruch" << "Weiter";
    QTest::newRow("Dutch") << 4 << "Cancel" << "Continue";
}

void TestQuestionDialog::captions()
{
    QFETCH(int, language);
    QFETCH(QString, cancel);
    QFETCH(QString, okay);
    // Each question gets a new dialog, labelled in the language of the moment.
    App::instance()->gLanguage = language;
    QString gotCancel, gotOkay;
    onNextDialog([&](WindowCancelOkay *d) {
        gotCancel = d->PushButtonCancel()->text();
        gotOkay = d->PushButtonOkay()->text();
        d->PushButtonOkay()->click();
    });
    QVERIFY(App::instance()->MessageWithCancel(QStringLiteral("?")));
    QCOMPARE(gotCancel, cancel);
    QCOMPARE(gotOkay, okay);
    // Reset so later tests see the English captions.
    App::instance()->gLanguage = 0;
}

void TestQuestionDialog::form()
{
    QRect message, okay, cancel;
    QSize size;
    bool iconDrawn = false;
    // "word " repeated 80 times gives 400 characters, far more than one line holds.
    const QString longQuestion = QString(QStringLiteral("word ")).repeated(80);
    onNextDialog([&](WindowCancelOkay *d) {
        size = d->size();
        message = d->StaticTextMessage()->geometry();
        okay = d->PushButtonOkay()->geometry();
        cancel = d->PushButtonCancel()->geometry();
        iconDrawn = !d->CanvasIcon()->pixmap().isNull();
        d->PushButtonCancel()->click();
    });
    QVERIFY(!App::instance()->MessageWithCancel(longQuestion));
    // The size stays 404x132 whatever the text length. Both buttons are 80x20 at y 100, with
    // Cancel left of Continue.
    QCOMPARE(size, QSize(404, 132));
    QCOMPARE(message, QRect(102, 11, 282, 84));
    QCOMPARE(okay, QRect(283, 100, 80, 20));
    QCOMPARE(cancel, QRect(118, 100, 80, 20));
    QVERIFY(iconDrawn);
}

// Every question of a write, and a message box after them, opens centred
// over the main window, also when the question before has just closed and
// left no window active (as without a window manager). The main window stands
// away from the middle of the screen, where a dialog that belongs to no window
// would open.
void TestQuestionDialog::centredOverTheMainWindow()
{
    WindowMFX *w = kestrowtest::reopenMainWindow(0);
    // The move is applied asynchronously, so the test waits for the position.
    w->move(420, 330);
    QVERIFY(kestrowtest::waitUntil([w] { return w->pos() == QPoint(420, 330); }));
    const QRect window = w->frameGeometry();
    // The screen's centre must lie outside the window, so a dialog centred on the screen would
    // fail the check.
    QVERIFY(!window.contains(w->screen()->geometry().center()));

    QStringList misplaced;
    const auto check = [&](const QString &what, QWidget *d) {
        const QPoint centre = d->frameGeometry().center();
        // A dialog counts as misplaced if its centre lies outside the main window or its parent is
        // not the main window.
        if (!window.contains(centre) || d->parentWidget() != w)
            misplaced << QStringLiteral("%1: centre %2,%3 outside the main window %4,%5 %6x%7")
                             .arg(what)
                             .arg(centre.x())
                             .arg(centre.y())
                             .arg(window.x())
                             .arg(window.y())
                             .arg(window.width())
                             .arg(window.height());
    };
    // Three questions in a row, each opening just after the previous one has closed.
    for (int n = 1; n <= 3; ++n) {
        onNextDialog([&, n](WindowCancelOkay *d) {
            check(QStringLiteral("question %1").arg(n), d);
            d->PushButtonOkay()->click();
        });
        QVERIFY(App::instance()->MessageWithCancel(QStringLiteral("Question %1?").arg(n)));
    }

    // The message box itself this once, not the record the tests keep.
    const auto recorded = framework::uiHooks().messageBox;
    framework::uiHooks().messageBox = nullptr;
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [&, timer] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            check(QStringLiteral("message box"), box);
            box->accept();
        }
    });
    timer->start();
    framework::MessageBox(QStringLiteral("Done."));
    // Restored so later tests keep recording message boxes.
    framework::uiHooks().messageBox = recorded;
    // All misplacements are gathered and reported together as the failure message.
    QVERIFY2(misplaced.isEmpty(), qPrintable(misplaced.join(QLatin1Char('\n'))));
}

// A write's question belongs to the main window even when the user has
// brought a calculator to the front meanwhile.
void TestQuestionDialog::writeQuestionOverTheMainWindowWhateverIsInFront()
{
    WindowMFX *w = kestrowtest::reopenMainWindow(0);
    w->move(420, 330);
    QVERIFY(kestrowtest::waitUntil([w] { return w->pos() == QPoint(420, 330); }));
    WindowCV29 *calculator = WindowCV29::instance();
    calculator->Show();
    calculator->move(0, 0);
    calculator->raise();
    // The calculator must be the active window when the question opens.
    calculator->activateWindow();
    QVERIFY(kestrowtest::waitUntil([calculator] { return QApplication::activeWindow() == calculator; }));
    QWidget *owner = nullptr;
    onNextDialog([&](WindowCancelOkay *d) {
        owner = d->parentWidget();
        d->PushButtonOkay()->click();
    });
    QVERIFY(w->AskToContinue(QStringLiteral("Only this loco?")));
    // The dialog's parent is the main window, not the active calculator.
    QCOMPARE(owner, static_cast<QWidget *>(w));
    calculator->close();
}

KESTROW_TEST_MAIN(TestQuestionDialog)
#include "tst_questiondialog.moc"
