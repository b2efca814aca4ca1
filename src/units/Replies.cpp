#include "units/Replies.h"

#include "units/CS2Frame.h"

namespace engine {

namespace {

const QByteArray kEndMark("\r]");

} // namespace

QString IntelliboxReplyText(const QByteArray &reply)
{
    const qsizetype end = reply.indexOf(kEndMark);
    const qsizetype length = end < 0 ? reply.size() : end;
    return QString::fromLatin1(reply.constData(), qMin(length, kMaxTextReply));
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
        for (;;) {
            const CS2FrameStart start = FindCS2Frame(m_pending, done);
            done = start.at;
            if (!start.ready)
                break;
            replies.append(m_pending.mid(done, kCS2FrameSize));
            done += kCS2FrameSize;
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
