/*
 * Builds the fixed English messages for port and command failures, and none of them follows the
 * interface language. CouldNotOpenPort appends the port name as given, and CommandNotSent puts its
 * argument where %1 stands.
 */
#include "texts/EngineTexts.h"

namespace texts {

QString CouldNotOpenPort(const QString &portName)
{
    return QStringLiteral("Could not open ") + portName;
}

QString AdapterNoLongerConnected()
{
    return QStringLiteral("The adapter is no longer connected.");
}

QString PortNoLongerAvailable()
{
    return QStringLiteral("The port is no longer available.");
}

QString PortWasDisconnected()
{
    return QStringLiteral("The port was disconnected.");
}

QString CommandNotSent(const QString &why)
{
    return QStringLiteral("The command was not sent: %1").arg(why);
}

QString PortIsNotOpen()
{
    return QStringLiteral("The port is not open.");
}

QString CtsStayedLow()
{
    return QStringLiteral("The interface did not signal that it was ready to receive (CTS stayed low).");
}

} // namespace texts
