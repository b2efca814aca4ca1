#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

namespace engine {

// How one central unit's replies arrive and are shown: the bytes that come in
// parts are gathered into whole replies, and a whole reply is rendered as the
// reply field shows it. Each central unit's profile makes its own.
class ReplyFraming
{
public:
    virtual ~ReplyFraming() = default;

    // Adds the bytes just received and returns the replies now whole, in the
    // order they arrived; a rest waits for the next bytes.
    virtual QList<QByteArray> feed(const QByteArray &bytes) = 0;
    // Returns what is still waiting and forgets it.
    virtual QByteArray flush() = 0;
    virtual bool hasPending() const = 0;
    virtual void clear() = 0;

    // A reply as the reply field shows it.
    virtual QString text(const QByteArray &reply) const = 0;
    // What of a rest still waiting once the line has been quiet is shown: a
    // text without its end mark as it stands, a whole frame that was held
    // back to see what followed it; nothing (empty) for half a frame.
    virtual QByteArray replyWhenQuiet(const QByteArray &rest) const = 0;
    // How long the line must be quiet before the rest is handled.
    virtual int quietMs() const = 0;
};

} // namespace engine
