#include "KestrowTest.h"

#include "shell/App.h"
#include "shell/WindowCancelOkay.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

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
};

namespace {
// Answers the next dialog with an action on it, once it is the modal widget.
void onNextDialog(std::function<void(WindowCancelOkay *)> act)
{
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto *d = qobject_cast<WindowCancelOkay *>(QApplication::activeModalWidget())) {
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
    QCOMPARE(App::instance()->gUserCancel, !goOn);
}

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
    App::instance()->gLanguage = 0;
}

void TestQuestionDialog::form()
{
    QRect message, okay, cancel;
    QSize size;
    bool iconDrawn = false;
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
    QCOMPARE(size, QSize(404, 132));
    QCOMPARE(message, QRect(102, 11, 282, 84));
    QCOMPARE(okay, QRect(283, 100, 80, 20));
    QCOMPARE(cancel, QRect(118, 100, 80, 20));
    QVERIFY(iconDrawn);
}

QTEST_MAIN(TestQuestionDialog)
#include "tst_questiondialog.moc"
