#include "engine/Writers.h"

#include "engine/Clock.h"
#include "links/Link.h"
#include "engine/Waits.h"
#include "texts/EngineTexts.h"

namespace engine {

namespace {
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

bool writeAndDrain(Link &link, const QByteArray &bytes, bool pace, QString *error)
{
    if (!PaceByCts(link, pace, error))
        return false;
    if (!link.write(bytes))
        return fail(error, link.errorText());
    if (!link.drain())
        return fail(error, link.errorText());
    return true;
}
} // namespace

bool PaceByCts(Link &link, bool pace, QString *error)
{
    if (!link.isOpen())
        return fail(error, link.errorText().isEmpty() ? texts::PortIsNotOpen() : link.errorText());
    // A line that cannot report CTS (a pseudo-terminal) is written unpaced.
    if (!pace || !link.canReportClearToSend())
        return true;
    // One read of CTS per pass. A line that goes while it is read (a USB
    // adapter whose modem status can no longer be read) is a lost line, not
    // one whose CTS stayed low.
    for (int passes = 0;; ++passes) {
        const bool clear = link.clearToSend();
        if (!link.isOpen())
            return fail(error, link.errorText());
        if (clear)
            return true;
        if (passes == kCtsPassLimit)
            break;
        clock().idlePass();
    }
    return fail(error, texts::CtsStayedLow());
}

bool WriteByte(Link &link, qint32 b, QString *error)
{
    return writeAndDrain(link, QByteArray(1, char(b & 0xFF)), link.pacesBytes(), error);
}

bool WriteASCIIline(Link &link, const QByteArray &text, QString *error)
{
    for (const char c : text) {
        if (!WriteByte(link, quint8(c), error))
            return false;
        clock().waitTicks(1, {});
        clock().idlePass();
    }
    return WriteByte(link, 13, error);
}

bool WriteFastString(Link &link, const QByteArray &bytes, QString *error)
{
    if (!writeAndDrain(link, bytes, link.pacesFrames(), error))
        return false;
    link.afterFrame();
    return true;
}

} // namespace engine
