/*
 * Builds the English failure messages of the serial port and the USB adapter from plain values:
 * names, counts and the library's own words. Most functions return a fixed sentence or fill one
 * template with QString::arg. WithReason adds a reason only when the library gave one, and
 * AdapterFailedText uses it to join a serial number, a phrase from AdapterWritingText or
 * AdapterReadingModemLinesText, and that reason. The short Words functions return lower-case
 * fragments for PortCannotUseText and PortCallFailedText, not whole sentences.
 */
#include "texts/LinkTexts.h"

namespace texts {

// isEmpty holds for a null and an empty QString alike, so both leave the text bare: "Writing
// failed" with "" stays "Writing failed", and with "timeout" it becomes "Writing failed: timeout".
QString WithReason(const QString &what, const QString &why)
{
    return why.isEmpty() ? what : QStringLiteral("%1: %2").arg(what, why);
}

QString CtsFlowSwitchFailedText(bool on)
{
    return on ? QStringLiteral("Switching CTS flow control on failed")
              : QStringLiteral("Switching CTS flow control off failed");
}

QString BreakFailedText(bool on)
{
    return on ? QStringLiteral("Setting the break failed") : QStringLiteral("Clearing the break failed");
}

QString D2xxNotAvailableText()
{
    return QStringLiteral("The D2XX library is not available.");
}

QString AdapterDidNotOpenText(const QString &serialNumber)
{
    return QStringLiteral("The adapter %1 did not open").arg(serialNumber);
}

QString AdapterCannotUseBaudText(qint32 baud)
{
    return QStringLiteral("The adapter cannot use %1 baud").arg(baud);
}

QString AdapterCannotUseCharacteristicsText()
{
    return QStringLiteral("The adapter cannot use these data bits, stop bits and parity");
}

QString AdapterCannotSwitchFlowText()
{
    return QStringLiteral("The adapter cannot switch its flow control");
}

QString AdapterCannotClearBuffersText()
{
    return QStringLiteral("The adapter cannot clear its buffers");
}

QString AdapterCannotBoundCallsText()
{
    return QStringLiteral("The adapter cannot bound its reads and writes");
}

QString AdapterHasNoTimeoutsFunctionText()
{
    // The leading ": " and lower-case start let it be appended straight after
    // AdapterCannotBoundCallsText, giving "The adapter cannot bound its reads and writes: the D2XX
    // library has no function FT_SetTimeouts."
    return QStringLiteral(": the D2XX library has no function FT_SetTimeouts.");
}

QString AdapterNotOpenText()
{
    return QStringLiteral("The adapter is not open");
}

QString AdapterWriteFailedText()
{
    return QStringLiteral("Writing to the adapter failed");
}

QString AdapterModemLinesFailedText()
{
    return QStringLiteral("Reading the adapter's modem lines failed");
}

QString AdapterNoLongerAnswersText(const QString &serialNumber)
{
    return QStringLiteral("The adapter %1 no longer answers.").arg(serialNumber);
}

QString AdapterFailedText(const QString &serialNumber, const QString &doing, const QString &why)
{
    // The reason goes through WithReason, so an empty why ends the sentence at the doing phrase,
    // as in "The adapter 123 failed while writing".
    return WithReason(QStringLiteral("The adapter %1 failed while %2").arg(serialNumber, doing), why);
}

QString AdapterWritingText()
{
    return QStringLiteral("writing");
}

QString AdapterReadingModemLinesText()
{
    return QStringLiteral("reading its modem lines");
}

QString ParityWords(ParityKind parity)
{
    // None breaks out of the switch and shares the final return, so None and any value outside the
    // five enumerators both give "no parity".
    switch (parity) {
    case ParityKind::None:
        break;
    case ParityKind::Even:
        return QStringLiteral("even parity");
    case ParityKind::Odd:
        return QStringLiteral("odd parity");
    case ParityKind::Space:
        return QStringLiteral("space parity");
    case ParityKind::Mark:
        return QStringLiteral("mark parity");
    }
    return QStringLiteral("no parity");
}

QString DataBitsWords(int dataBits)
{
    return QStringLiteral("%1 data bits").arg(dataBits);
}

QString StopBitsWords(bool two)
{
    return two ? QStringLiteral("2 stop bits") : QStringLiteral("1 stop bit");
}

QString FlowWords(bool cts)
{
    return cts ? QStringLiteral("CTS flow control") : QStringLiteral("a line without flow control");
}

QString BaudWords(qint32 baud)
{
    return QStringLiteral("%1 baud").arg(baud);
}

QString PortCannotUseDataBitsText(const QString &port, int dataBits)
{
    // The int count is filled by a second arg call, because the one-call form of QString::arg with
    // several arguments takes strings only.
    return QStringLiteral("The port %1 cannot use %2 data bits.").arg(port).arg(dataBits);
}

QString PortDidNotOpenText(const QString &port, const QString &why)
{
    // Filling both placeholders in one arg call means a % sequence inside the port name is not
    // read as a placeholder for why.
    return QStringLiteral("The port %1 could not be opened: %2.").arg(port, why);
}

QString PortCannotUseText(const QString &port, const QString &setting)
{
    return QStringLiteral("The port %1 cannot use %2.").arg(port, setting);
}

QString PortHidesLineSettingsText(const QString &port)
{
    return QStringLiteral("The port %1 does not report its line settings.").arg(port);
}

QString PortNotOpenText(const QString &port)
{
    return QStringLiteral("The port %1 is not open.").arg(port);
}

QString PortCallFailedText(const QString &what, const QString &port, const QString &why)
{
    return QStringLiteral("%1 on the port %2: %3.").arg(what, port, why);
}

QString PortWritingFailedWords()
{
    return QStringLiteral("Writing failed");
}

QString PortSendingFailedWords()
{
    return QStringLiteral("Sending failed");
}

QString PortTookPartText(const QString &port, qint64 written, qint64 wanted)
{
    // Three chained arg calls fill %1 to %3 in turn, so port "COM3" with 5 of 8 bytes reads "The
    // port COM3 took 5 of 8 bytes."
    return QStringLiteral("The port %1 took %2 of %3 bytes.").arg(port).arg(written).arg(wanted);
}

QString PortGoneText(const QString &port, const QString &why)
{
    return QStringLiteral("The port %1 is no longer available: %2.").arg(port, why);
}

QString PortHidesOutputQueueText(const QString &port)
{
    return QStringLiteral("The port %1 does not tell whether its bytes have left.").arg(port);
}

QString PortDrainTimedOutText(const QString &port, qint64 seconds)
{
    // The seconds value is put in as given, so 3 reads "The bytes did not leave the port COM3
    // within 3 seconds."
    return QStringLiteral("The bytes did not leave the port %1 within %2 seconds.").arg(port).arg(seconds);
}

} // namespace texts
