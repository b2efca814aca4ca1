#pragma once
#include <QObject>
#include <QString>
#include <QList>
#include <QStringList>

#include <functional>

#include "TestMain.h"

class QAbstractButton;
class QComboBox;
class WindowMFX;
class QLabel;
class QWidget;
class RecordingLink;

// Starting the program inside a test, and scripting its dialogs.
namespace kestrowtest {

// Runs the program's start-up once per test process (beeps and message boxes
// recorded, not shown), then sets the interface language.
void startProgram(int language = 0);

// Beeps and message boxes since the last reset.
int beeps();
QStringList messageBoxes();
void resetRecords();

// Answers the next modal dialog, as soon as it shows, by clicking the button
// with that object name; records the dialog's question text. A question that
// has not come 2 s after the write that could ask it ended (the line-busy
// guard released, no dialog open), or within timeoutMs, or by the end of the
// test function that expects it, fails that test and is given up (see
// unansweredQuestions()), so it cannot answer a question of a later test.
//
// Once the program is started, a dialog that stays open for 2 s with nobody
// answering it is a question the test did not expect: it is rejected (as with
// Cancel) and the test fails with its text.
void answerNextQuestion(const QString &buttonName, QString *questionOut = nullptr, int timeoutMs = 120000);
// Answers the next questions in turn, one button name each, recording their
// texts in order; the same deadline applies to each question.
void answerQuestions(const QStringList &buttonNames, QStringList *questionsOut = nullptr, int timeoutMs = 120000);

// Questions still waiting to be answered, and those given up since the last
// resetRecords().
int pendingQuestions();
int unansweredQuestions();

// Records every text a label is painted with (the step messages are painted
// at once when they are shown), dropping repeats of the text before.
class PaintedTexts : public QObject
{
public:
    explicit PaintedTexts(QLabel *label);
    QStringList texts;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// Clicks the button and returns the texts the label was painted with while
// the click's handler ran.
QStringList clickRecordingMessages(QAbstractButton *button, QLabel *messages);

// Picks a row of a pop-up menu as the user does: the row becomes current
// and the menu reports it as activated.
void pickRow(QComboBox *list, int row);

// Closes the main window if it is open and opens a new one in that language,
// shown on the screen.
WindowMFX *reopenMainWindow(int language);

// Every main window opened from now on makes the system's links, with its
// serial link inside a RecordingLink (see RecordingLink.h for `lineCts`),
// which is handed to `made` each time.
void recordSerialWrites(std::function<bool()> lineCts, std::function<void(RecordingLink *)> made);

// Lets events run until pred holds or timeoutMs passes (by default
// kHangGuardMs: only a hang waits that long).
bool waitUntil(const std::function<bool()> &pred, int timeoutMs = kHangGuardMs);

} // namespace kestrowtest
