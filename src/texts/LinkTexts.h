#pragma once
#include <QString>

// What the serial port and the USB adapter say when they fail, in English.
// Each function takes plain values (names, counts, the library's words), so
// nothing here knows a port or an adapter class.
namespace texts {

// --- Shared by both links ---

// "<what>: <why>", or <what> alone when the library said nothing.
QString WithReason(const QString &what, const QString &why);
QString CtsFlowSwitchFailedText(bool on);
QString BreakFailedText(bool on);

// --- The USB adapter ---

QString D2xxNotAvailableText();
QString AdapterDidNotOpenText(const QString &serialNumber);
QString AdapterCannotUseBaudText(qint32 baud);
QString AdapterCannotUseCharacteristicsText();
QString AdapterCannotSwitchFlowText();
QString AdapterCannotClearBuffersText();
QString AdapterCannotBoundCallsText();
// Follows AdapterCannotBoundCallsText when the library lacks the function.
QString AdapterHasNoTimeoutsFunctionText();
QString AdapterNotOpenText();
QString AdapterWriteFailedText();
QString AdapterModemLinesFailedText();
QString AdapterNoLongerAnswersText(const QString &serialNumber);
// The adapter is still plugged in but refused a call: what it was doing
// (one of the two below) and the library's words with its status.
QString AdapterFailedText(const QString &serialNumber, const QString &doing, const QString &why);
QString AdapterWritingText();
QString AdapterReadingModemLinesText();

// --- The serial port ---

enum class ParityKind { None, Even, Odd, Space, Mark };
QString ParityWords(ParityKind parity);
QString DataBitsWords(int dataBits);
QString StopBitsWords(bool two);
QString FlowWords(bool cts);
QString BaudWords(qint32 baud);

QString PortCannotUseDataBitsText(const QString &port, int dataBits);
QString PortDidNotOpenText(const QString &port, const QString &why);
// `setting` is one of the words above.
QString PortCannotUseText(const QString &port, const QString &setting);
QString PortHidesLineSettingsText(const QString &port);
QString PortNotOpenText(const QString &port);
// "<what> on the port <port>: <why>."
QString PortCallFailedText(const QString &what, const QString &port, const QString &why);
QString PortWritingFailedWords();
QString PortSendingFailedWords();
QString PortTookPartText(const QString &port, qint64 written, qint64 wanted);
QString PortGoneText(const QString &port, const QString &why);
QString PortHidesOutputQueueText(const QString &port);
QString PortDrainTimedOutText(const QString &port, qint64 seconds);

// Why a port or an adapter did not open: texts/OpenFailureTexts.h.

} // namespace texts
