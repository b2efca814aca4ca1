#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

// What the central units send back, made readable for the reply field.
namespace engine {

// A CC-Schnitte-2 frame in hexadecimal: "IIIIIIII L DDDDDDDD DDDDDDDD"
// (identifier and hash, the length without a leading zero, D0-D3, then D4-D7).
// Only the first frame of the reply is shown.
QString CS2FrameHexText(const QByteArray &reply);

// An Intellibox (or 6050/6051) reply as text, one character per byte, without
// its end mark (carriage return and "]") and anything after it.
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
