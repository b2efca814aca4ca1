#pragma once
// A real link with a recorder around it: every write is stamped as the
// program makes it, on the program's own thread, before it goes to the link,
// together with the CTS flow-control setting the line has at that moment.
// Such stamps cannot come out late against the program's waits the way the
// stamps of a reader on the other end of the line can, so a test judges the
// lower bounds of the gaps on them exactly. Everything else passes through
// unchanged; the link's events reach whoever listens to the recorder.
#include "SequenceTables.h"
#include "links/Link.h"

#include <QList>
#include <QObject>
#include <functional>

class RecordingLink : public QObject, public engine::Link
{
public:
    struct Write {
        QByteArray bytes;
        qint64 ns;   // framework::MonotonicNanoseconds() just before the write
        bool cts;    // CTS flow control on the line as the write was made
        bool ok;     // the link took the write
    };

    // Records the writes made on `inner`, which the recorder does not own.
    // `lineCts` tells the line's CTS flow-control setting as the other end
    // sees it; without it the link's own setting is recorded.
    RecordingLink(engine::Link *inner, std::function<bool()> lineCts, QObject *parent = nullptr);

    engine::Link *inner() const { return m_inner; }
    QList<Write> writes() const { return m_writes; }
    void clear() { m_writes.clear(); }
    // The writes the link took, as the sequence tables compare them.
    QList<seqtables::Seen> seen() const;

    bool openPort(const engine::PortRef &port, const engine::LineSettings &settings) override;
    QByteArray takeArrivedBeforeOpen() override { return m_inner->takeArrivedBeforeOpen(); }
    bool isOpen() const override { return m_inner->isOpen(); }
    void close() override { m_inner->close(); }
    bool isLost() const override { return m_inner->isLost(); }
    bool write(const QByteArray &bytes) override;
    bool drain() override { return m_inner->drain(); }
    bool canReportClearToSend() const override { return m_inner->canReportClearToSend(); }
    bool clearToSend() override { return m_inner->clearToSend(); }
    bool ctsFlowControl() const override { return m_inner->ctsFlowControl(); }
    bool setCtsFlowControl(bool on) override { return m_inner->setCtsFlowControl(on); }
    bool pacesBytes() const override { return m_inner->pacesBytes(); }
    bool pacesFrames() const override { return m_inner->pacesFrames(); }
    void afterFrame() override { m_inner->afterFrame(); }
    bool setBreak(bool on) override { return m_inner->setBreak(on); }
    QByteArray readAll() override { return m_inner->readAll(); }
    QString errorText() const override { return m_inner->errorText(); }
    QString openFailureCause(texts::Language language) const override
    {
        return m_inner->openFailureCause(language);
    }

private:
    engine::Link *m_inner;
    std::function<bool()> m_lineCts;
    QList<Write> m_writes;
};
