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

// Whether the data bytes past the length, of those that are there, are all
// zero, as the sender pads them; a length not yet there counts as none.
bool PaddedWithZeros(const QByteArray &bytes, qsizetype at)
{
    const qsizetype end = qMin(bytes.size(), at + kCS2FrameSize);
    if (end - at < 5)
        return true;
    for (qsizetype i = at + 5 + static_cast<quint8>(bytes.at(at + 4)); i < end; ++i) {
        if (bytes.at(i) != 0)
            return false;
    }
    return true;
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

CS2FrameStart FindCS2Frame(const QByteArray &bytes, qsizetype from)
{
    const qsizetype size = bytes.size();
    for (qsizetype at = from; at < size; ++at) {
        if (!CanBeginCS2Frame(bytes, at))
            continue;
        if (size - at < kCS2FrameSize)
            return {at, false};
        if (PaddedWithZeros(bytes, at))
            return {at, true};
        // A valid frame that is not padded with zeros is most likely a real
        // frame read a few bytes early or late. A start within the next 12
        // bytes that is valid and padded wins; between two equally sound
        // starts the earlier one is kept, as it always was. A frame of length
        // 8 has no padding and counts as padded, so it is handed out at once
        // (our own replies and a lone reply on a quiet line never wait), but
        // nothing tells it from a real one read out of step. Until all bytes
        // of a later start that could win are there, the choice waits, so
        // that it does not depend on how the line's bytes were cut into reads.
        for (qsizetype later = at + 1; later < at + kCS2FrameSize; ++later) {
            if (!CanBeginCS2Frame(bytes, later) || !PaddedWithZeros(bytes, later))
                continue;
            if (size - later < kCS2FrameSize)
                return {at, false};
            return {later, true};
        }
        return {at, true};
    }
    return {size, false};
}

qint32 LocIdOf(qint32 address, bool dcc)
{
    return dcc && address < 0xC000 ? address + 0xC000 : address;
}

} // namespace engine
