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

// --- Why a port or an adapter did not open ---

// The user is not in the group that may use the port.
QString PortNeedsGroupText(const QString &port, const QString &group, const QString &user);
// The user was added to that group after logging in.
QString PortNeedsNewLoginText(const QString &port, const QString &group, const QString &user);
// No group may use the port: only its owner.
QString PortOnlyForOwnerText(const QString &port, const QString &owner);
// Another program holds the port; `program` empty when its name is not to
// be seen, `pid` 0 when the program is not known at all.
QString PortInUseText(const QString &program, qint64 pid);
// The one line that keeps that program off the port.
QString StopModemManagerText();
QString RemoveBrlttyText();
QString CloseOtherProgramText();
// The adapter's USB device node is not writable for this user.
QString AdapterNodeNotWritableText(const QString &node);
// A kernel serial driver holds the adapter and made a serial port of it.
QString AdapterHeldBySerialDriverText(const QString &driver, const QString &port);

} // namespace texts
