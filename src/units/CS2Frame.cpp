#include "units/CS2Frame.h"

namespace engine {

namespace {

QString Hex(quint8 b)
{
    return QString::number(b, 16).toUpper();
}

QString Hex2(quint8 b)
{
    return QString::number(b, 16).toUpper().rightJustified(2, u'0');
}

} // namespace

QString CS2FrameHexText(const QByteArray &reply)
{
    // A position past the end of a short reply shows nothing, its blanks
    // included: 8 bytes read "00110300 5 000000".
    QString text;
    text.reserve(28);
    const qsizetype n = qMin(reply.size(), kCS2FrameSize);
    for (qsizetype i = 0; i < n; ++i) {
        const auto b = static_cast<quint8>(reply.at(i));
        if (i == 4)
            text += u' ' + Hex(b) + u' ';
        else if (i == 9)
            text += u' ' + Hex2(b);
        else
            text += Hex2(b);
    }
    return text;
}

bool CanBeginCS2Frame(const QByteArray &bytes, qsizetype at)
{
    const qsizetype available = bytes.size() - at;
    const auto byte = [&](qsizetype i) { return static_cast<quint8>(bytes.at(at + i)); };
    if (available < 1)
        return true;
    // Identifier: priority, command and response bit in 29 bits.
    if (byte(0) & 0xE0)
        return false;
    if (available >= 4) {
        const int hash = byte(2) << 8 | byte(3);
        if ((hash & 0x0380) != 0x0300)
            return false;
    }
    return available < 5 || byte(4) <= 8;
}

qint32 LocIdOf(qint32 address, bool dcc)
{
    return dcc && address < 0xC000 ? address + 0xC000 : address;
}

} // namespace engine
