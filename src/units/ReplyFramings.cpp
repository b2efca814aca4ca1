#include "units/ReplyFramings.h"

#include "units/CS2Frame.h"
#include "units/Replies.h"

namespace engine {

namespace {

// The reply gatherer of one kind, with that kind's way of showing a reply.
class GatheredReplies : public ReplyFraming
{
public:
    explicit GatheredReplies(ReplyGatherer::Kind kind)
        : m_kind(kind)
    {
    }

    QList<QByteArray> feed(const QByteArray &bytes) override { return m_gatherer.feed(bytes, m_kind); }
    QByteArray flush() override { return m_gatherer.flush(); }
    bool hasPending() const override { return m_gatherer.hasPending(); }
    void clear() override { m_gatherer.clear(); }

    QString text(const QByteArray &reply) const override
    {
        return m_kind == ReplyGatherer::Kind::Frame13 ? CS2FrameHexText(reply) : IntelliboxReplyText(reply);
    }
    QByteArray replyWhenQuiet(const QByteArray &rest) const override
    {
        if (m_kind != ReplyGatherer::Kind::Frame13)
            return rest;
        // A frame whose unused data bytes are not zero waits for the bytes
        // after it; when none come, it is a reply of its own.
        return rest.size() >= kCS2FrameSize && CanBeginCS2Frame(rest) ? rest.left(kCS2FrameSize) : QByteArray();
    }
    int quietMs() const override { return kReplyQuietMs; }

private:
    ReplyGatherer::Kind m_kind;
    ReplyGatherer m_gatherer;
};

} // namespace

std::unique_ptr<ReplyFraming> MakeFrameReplies()
{
    return std::make_unique<GatheredReplies>(ReplyGatherer::Kind::Frame13);
}

std::unique_ptr<ReplyFraming> MakeTextReplies()
{
    return std::make_unique<GatheredReplies>(ReplyGatherer::Kind::TextUntilEndMark);
}

} // namespace engine
