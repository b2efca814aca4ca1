#pragma once
// The window as the engine sees it: records the step messages, questions,
// answers, failures, boxes, replies and beeps, each also in one ordered log
// that a FakeLink can share, so the order of questions and writes shows.
#include "engine/Host.h"

#include <QList>
#include <QStringList>
#include <functional>

namespace fakes {

class FakeHost : public engine::Host
{
public:
    explicit FakeHost(QStringList *log = nullptr)
        : m_log(log)
    {
    }
    QList<bool> answers; // answers in turn; Continue once they run out
    bool overrideTicked = false;
    QList<int> steps;
    QStringList questions;
    QList<bool> modes;
    QString failure;
    QStringList boxes;    // every box shown, plain or warning
    QStringList warnings; // the boxes shown with the warning icon
    QStringList replies; // every text the reply area was given, in turn
    QString reply = QStringLiteral("old reply");
    int beeps = 0;
    qint32 language = 0; // the interface language the engine reads
    QList<bool> directCommands; // each EnableDirectCommands call
    std::function<void()> onAsk; // runs while a question is open

    void DisplayInfoText(qint32 step) override
    {
        steps << step;
        note(QStringLiteral("message %1").arg(step));
    }
    bool AskToContinue(const QString &q) override
    {
        questions << q;
        if (onAsk)
            onAsk();
        const bool answer = answers.isEmpty() ? true : answers.takeFirst();
        note(QStringLiteral("ask %1 -> %2").arg(q, answer ? QStringLiteral("continue") : QStringLiteral("cancel")));
        return answer;
    }
    void ShowProgrammingMode(bool on) override { modes << on; }
    void ShowFailure(const QString &text) override
    {
        failure = text;
        note(QStringLiteral("failure ") + text);
    }
    QString ReplyText() const override { return reply; }
    void SetReplyText(const QString &text) override
    {
        reply = text;
        replies << text;
    }
    bool ReadFlag(engine::Flag) const override { return overrideTicked; }
    void EnableDirectCommands(bool on) override { directCommands << on; }
    void Beep() override
    {
        ++beeps;
        note(QStringLiteral("beep"));
    }
    void ShowMessageBox(const QString &text) override
    {
        boxes << text;
        note(QStringLiteral("box ") + text);
    }
    qint32 InterfaceLanguage() const override { return language; }
    void ShowWarningBox(const QString &text) override
    {
        boxes << text;
        warnings << text;
        note(QStringLiteral("warning box ") + text);
    }

private:
    void note(const QString &entry)
    {
        if (m_log)
            *m_log << entry;
    }
    QStringList *m_log;
};

} // namespace fakes
