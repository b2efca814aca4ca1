#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

// What the central units send back, gathered into whole replies and made
// readable for the reply field. A CC-Schnitte-2 frame is shown by
// CS2FrameHexText (units/CS2Frame.h).
namespace engine {

// The longest text reply gathered or shown, in bytes: a central unit that
// sends text without its end mark is shown in pieces of this size, so the
// reply field never holds megabytes.
constexpr qsizetype kMaxTextReply = 4096;

// An Intellibox (or 6050/6051) reply as text, one character per byte, without
// its end mark (carriage return and "]") and anything after it, and at most
// kMaxTextReply characters.
QString IntelliboxReplyText(const QByteArray &reply);

// How long the line must stay quiet before a reply that is still incomplete is
// shown as it stands (an Intellibox text without its end mark, a 6050 byte).
constexpr int kReplyQuietMs = 200;

// Collects the bytes of one reply that arrive in parts, so the reply field
// never shows half a frame or half a text line.
class ReplyGatherer
{
public:
    enum class Kind {
        Frame13,          // CC-Schnitte-2: 13-byte frames
        TextUntilEndMark, // Intellibox: text up to and including "\r]"
    };

    // Adds the bytes just received and returns the replies now complete, in
    // the order they arrived; a rest waits for the next bytes. When the kind
    // differs from the one of the bytes still waiting, those are dropped.
    //
    // Frames fall back into step after a stray byte or a port opened in the
    // middle of a frame, and stay in step on a busy line: the bytes before
    // the start that FindCS2Frame chooses are dropped. A frame not padded
    // with zeros waits until the 12 bytes after it show that no sounder
    // start follows; if the line goes quiet first, it is left to the flush.
    //
    // Text is gathered up to kMaxTextReply bytes and its end mark: when more
    // has come without one, the first kMaxTextReply bytes are handed out as a
    // reply and gathering starts again after them, so it never grows without
    // limit.
    QList<QByteArray> feed(const QByteArray &bytes, Kind kind);

    // Returns what is still waiting and forgets it; called once the line has
    // been quiet for kReplyQuietMs.
    QByteArray flush();

    bool hasPending() const;
    void clear();

private:
    QByteArray m_pending;
    Kind m_kind = Kind::Frame13;
};

} // namespace engine
