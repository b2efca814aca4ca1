#include "units/Replies.h"

namespace engine {

namespace {

constexpr qsizetype kFrameSize = 13;
const QByteArray kEndMark("\r]");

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
    const qsizetype n = qMin(reply.size(), kFrameSize);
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

QString IntelliboxReplyText(const QByteArray &reply)
{
    const qsizetype end = reply.indexOf(kEndMark);
    const qsizetype length = end < 0 ? reply.size() : end;
    return QString::fromLatin1(reply.constData(), qMin(length, kMaxTextReply));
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

QList<QByteArray> ReplyGatherer::feed(const QByteArray &bytes, Kind kind)
{
    // The central unit was changed: what waited belongs to the old one and
    // would only corrupt the first reply of the new one.
    if (kind != m_kind)
        m_pending.clear();
    m_kind = kind;
    m_pending += bytes;

    QList<QByteArray> replies;
    qsizetype done = 0;
    if (kind == Kind::Frame13) {
        while (done < m_pending.size()) {
            if (!CanBeginCS2Frame(m_pending, done)) {
                ++done;
                continue;
            }
            if (m_pending.size() - done < kFrameSize)
                break;
            replies.append(m_pending.mid(done, kFrameSize));
            done += kFrameSize;
        }
    } else {
        for (;;) {
            // Only a reply's worth of bytes is searched for the end mark, so
            // a flood is gathered in one pass.
            const qsizetype longest = kMaxTextReply + kEndMark.size();
            const QByteArrayView window =
                QByteArrayView(m_pending).sliced(done).first(qMin(m_pending.size() - done, longest));
            const qsizetype end = window.indexOf(QByteArrayView(kEndMark));
            if (end >= 0) {
                const qsizetype length = end + kEndMark.size();
                replies.append(m_pending.mid(done, length));
                done += length;
                continue;
            }
            // Text that no end mark can close within the longest reply is
            // handed out as a piece of kMaxTextReply bytes; the rest starts
            // the next one.
            if (m_pending.size() - done < longest)
                break;
            replies.append(m_pending.mid(done, kMaxTextReply));
            done += kMaxTextReply;
        }
    }
    m_pending.remove(0, done);
    return replies;
}

QByteArray ReplyGatherer::flush()
{
    QByteArray rest;
    rest.swap(m_pending);
    return rest;
}

bool ReplyGatherer::hasPending() const
{
    return !m_pending.isEmpty();
}

void ReplyGatherer::clear()
{
    m_pending.clear();
}

} // namespace engine
