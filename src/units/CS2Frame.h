#pragma once
#include <QByteArray>
#include <QString>

// The 13-byte CC-Schnitte-2 frame as it comes back from the line: how it is
// shown, how the gatherer finds where one begins, and the loc id that the
// frames carry. Frames are built by CANMaster13 (devices/).
//
// Bytes 0-3 hold the 29-bit identifier and the hash, byte 4 the length (0 to
// 8), bytes 5-12 the data bytes D0-D7; the bytes past the length are zero.
namespace engine {

constexpr qsizetype kCS2FrameSize = 13;

// A CC-Schnitte-2 frame in hexadecimal: "IIIIIIII L DDDDDDDD DDDDDDDD"
// (identifier and hash, the length without a leading zero, D0-D3, then D4-D7).
// Only the first 13 bytes of what it is given are shown.
QString CS2FrameHexText(const QByteArray &reply);

// Whether bytes can begin a CC-Schnitte-2 frame, judged by those of the first
// five that are there: the identifier fits in 29 bits (the top 3 bits of byte
// 0 clear), the hash in bytes 2 and 3 has the fixed bits every CS2 hash has
// (bits 7 to 9 are 1, 1, 0: hash & 0x0380 == 0x0300), and the length in byte
// 4 is at most 8.
bool CanBeginCS2Frame(const QByteArray &bytes, qsizetype at = 0);

// Where the next frame in `bytes` begins, at `from` or later. The bytes before
// `at` are no frame's start and can be dropped; `ready` tells whether the
// frame at `at` can be handed out now, or more bytes must come first (its 13
// bytes are not all there, or a later start might still prove sounder).
//
// Starts are judged by CanBeginCS2Frame. On a busy line, frames padded with
// zeros often look valid one byte early too, and that wrong step would hold
// for as long as the line stays busy; so a start whose bytes past the length
// are not all zero gives way to the first start within the next 12 bytes
// whose padding is zero.
struct CS2FrameStart {
    qsizetype at;
    bool ready;
};
CS2FrameStart FindCS2Frame(const QByteArray &bytes, qsizetype from = 0);

// The loc id of an address: a DCC address below 0xC000 is moved into the DCC
// range; any other address is its own loc id.
qint32 LocIdOf(qint32 address, bool dcc);

} // namespace engine
