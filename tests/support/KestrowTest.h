#pragma once
#include <QString>
#include <QList>
#include <QStringList>

#include "engine/Sequence.h"
#include <functional>

class QWidget;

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
// with that object name; records the dialog's question text.
void answerNextQuestion(const QString &buttonName, QString *questionOut = nullptr);

// The ticks a sequence waits between each byte and the next.
QList<int> waitsBetweenBytes(const engine::Sequence &steps);

// Lets events run until pred holds or timeoutMs passes.
bool waitUntil(const std::function<bool()> &pred, int timeoutMs = 5000);

} // namespace kestrowtest
