#include "engine/Replies.h"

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
    return QString::fromLatin1(end < 0 ? reply : reply.left(end));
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
    if (kind == Kind::Frame13) {
        qsizetype done = 0;
        while (m_pending.size() - done >= kFrameSize) {
            replies.append(m_pending.mid(done, kFrameSize));
            done += kFrameSize;
        }
        m_pending.remove(0, done);
    } else {
        qsizetype done = 0;
        for (qsizetype end = m_pending.indexOf(kEndMark); end >= 0; end = m_pending.indexOf(kEndMark, done)) {
            replies.append(m_pending.mid(done, end + kEndMark.size() - done));
            done = end + kEndMark.size();
        }
        m_pending.remove(0, done);
    }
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
