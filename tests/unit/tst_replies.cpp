/*
 * Tests the reply helpers. CS2FrameHexText and IntelliboxReplyText turn one raw reply into display
 * text, and ReplyGatherer splits a stream of port reads into whole replies of a given Kind.
 * Frame13 replies are 13-byte frames: the gatherer must keep partial frames across feeds, fall
 * back into step after stray or missing bytes, and hold a frame with non-zero trailing bytes until
 * later bytes settle where the next frame starts. TextUntilEndMark replies end at a CR followed by
 * ], and long text without that mark is handed out in 4096-byte pieces. Each case uses a fresh
 * gatherer, feeds it in delivery order, then checks hasPending and flush for what is left.
 */
#include <QtTest>

#include "devices/CANMaster13.h"
#include "units/CS2Frame.h"
#include "units/Replies.h"
#include "TestMain.h"

using engine::CS2FrameHexText;
using engine::IntelliboxReplyText;
using engine::ReplyGatherer;
using Kind = engine::ReplyGatherer::Kind;

namespace {

// Selects which of the two text helpers replyText calls for a row.
enum class ReplyFormat { Hex, Text };

// One port delivery and the Kind it is fed as. Q_DECLARE_METATYPE below lets a QList of these be a
// test-data column.
struct Feed {
    Kind kind;
    QByteArray bytes;
};

// Each int is narrowed to char, so values such as 0xFF can be written directly. Zero bytes are
// kept, whereas a QByteArray built from a plain string literal would stop at the first zero.
QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (const int v : values)
        b.append(static_cast<char>(v));
    return b;
}

// Two replies of the CC-Schnitte-2.
const QByteArray kFrameA = Bytes({0x00, 0x11, 0x03, 0x00, 0x05, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00});
// Uses the full length 8 and data bytes above 9, so the hex text must show upper-case digits A to
// F.
const QByteArray kFrameB = Bytes({0x00, 0x11, 0x03, 0x00, 0x08, 0x00, 0x00, 0xC0, 0x03, 0x00, 0x1D, 0x06, 0x01});
// A frame as a busy CAN line carries it: "00310300 8 11223344 55667788".
const QByteArray kFrameBusy = Bytes({0x00, 0x31, 0x03, 0x00, 0x08, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88});

// The bytes cut into deliveries of n bytes (the last one shorter).
QByteArrayList Pieces(const QByteArray &bytes, qsizetype n)
{
    // 13 bytes with n = 5 give pieces of 5, 5 and 3. An empty input gives no pieces. n must be
    // positive, or the loop never advances.
    QByteArrayList pieces;
    for (qsizetype at = 0; at < bytes.size(); at += n)
        pieces << bytes.mid(at, n);
    return pieces;
}

} // namespace

Q_DECLARE_METATYPE(ReplyFormat)
Q_DECLARE_METATYPE(Feed)

class TestReplies : public QObject {
    Q_OBJECT

private slots:
    void replyText_data();
    void replyText();
    void gatherer_data();
    void gatherer();
    void gathererClear();
    void framesFallBackIntoStep_data();
    void framesFallBackIntoStep();
    void ourOwnFramesAreFrames();
    void framesStayInStepOnABusyLine_data();
    void framesStayInStepOnABusyLine();
    void textWithoutEndMarkIsBounded_data();
    void textWithoutEndMarkIsBounded();
};

void TestReplies::replyText_data()
{
    QTest::addColumn<ReplyFormat>("format");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("shown");

    // The length byte is printed without a leading zero ("5"), while every other byte takes two
    // digits.
    QTest::newRow("frame, DLC 5") << ReplyFormat::Hex << kFrameA << QString("00110300 5 00000000 01000000");
    QTest::newRow("frame, DLC 8, digits A-F") << ReplyFormat::Hex << kFrameB << QString("00110300 8 0000C003 001D0601");
    // Only the first 13 bytes are shown, so a second frame in the same reply is ignored.
    QTest::newRow("two frames: only the first") << ReplyFormat::Hex << kFrameB + kFrameA
                                                << QString("00110300 8 0000C003 001D0601");
    // A length byte of 0xFF prints as "FF", so the length field is not limited to one digit.
    QTest::newRow("all FF: DLC in two digits") << ReplyFormat::Hex << QByteArray(13, char(0xFF))
                                               << QString("FFFFFFFF FF FFFFFFFF FFFFFFFF");
    QTest::newRow("all zero") << ReplyFormat::Hex << QByteArray(13, '\0') << QString("00000000 0 00000000 00000000");
    // Bytes that are missing show nothing: 8 bytes show the four identifier bytes, the length and
    // three data bytes, with no padding.
    QTest::newRow("8 bytes: the rest shows nothing") << ReplyFormat::Hex << kFrameA.left(8) << QString("00110300 5 000000");
    QTest::newRow("10 bytes: D4 with its blank") << ReplyFormat::Hex << kFrameA.left(10)
                                                 << QString("00110300 5 00000000 01");
    QTest::newRow("4 bytes: no DLC, no blank") << ReplyFormat::Hex << kFrameA.left(4) << QString("00110300");
    // The text side expects the end mark to be CR then ], in that order, and shows what comes
    // before the first such mark. Without a mark the whole reply is shown, up to 4096 characters.
    QTest::newRow("empty reply") << ReplyFormat::Hex << QByteArray() << QString("");

    QTest::newRow("end mark cut off") << ReplyFormat::Text << QByteArray("abc\r]") << QString("abc");
    QTest::newRow("CR without ]: whole text") << ReplyFormat::Text << QByteArray("abc\r") << QString("abc\r");
    QTest::newRow("] without CR: whole text") << ReplyFormat::Text << QByteArray("]abc") << QString("]abc");
    QTest::newRow("] then CR is no end mark") << ReplyFormat::Text << QByteArray("abc]\r") << QString("abc]\r");
    QTest::newRow("two end marks: before the first") << ReplyFormat::Text << QByteArray("SO 25 = 0\r]SO 907 = 1\r]")
                                                     << QString("SO 25 = 0");
    QTest::newRow("CR before the end mark stays") << ReplyFormat::Text << QByteArray("abc\r\r]") << QString("abc\r");
    QTest::newRow("end mark only") << ReplyFormat::Text << QByteArray("\r]") << QString("");
    QTest::newRow("markup stays literal") << ReplyFormat::Text << QByteArray("<b>x</b>\r]") << QString("<b>x</b>");
    // Bytes are read as Latin-1, so each byte becomes the QChar of the same value: 0xE9 becomes
    // U+00E9.
    QTest::newRow("byte E9 is e acute (Latin-1)") << ReplyFormat::Text << QByteArray("caf\xE9\r]")
                                                  << QString("caf") + QChar(0xE9);
    QTest::newRow("zero byte kept") << ReplyFormat::Text << QByteArray("a\0b\r]", 5) << QString("a") + QChar(0) + "b";
    QTest::newRow("6050 byte, no end mark") << ReplyFormat::Text << Bytes({0x80}) << QString(QChar(0x80));
    // 1048576 bytes without an end mark show only the first 4096, while 4096 bytes followed by the
    // mark show all 4096.
    QTest::newRow("1 MiB: the first 4096 shown") << ReplyFormat::Text << QByteArray(1048576, 'x')
                                                 << QString(4096, u'x');
    QTest::newRow("4096 and the end mark: all shown") << ReplyFormat::Text << QByteArray(4096, 'y') + "\r]"
                                                      << QString(4096, u'y');
}

void TestReplies::replyText()
{
    QFETCH(ReplyFormat, format);
    QFETCH(QByteArray, reply);
    QFETCH(QString, shown);
    // Both helpers return QString, so one comparison covers both formats.
    QCOMPARE(format == ReplyFormat::Hex ? CS2FrameHexText(reply) : IntelliboxReplyText(reply), shown);
}

void TestReplies::gatherer_data()
{
    // feeds: the deliveries in order; replies: what each delivery returns;
    // pending: what a flush returns afterwards.
    QTest::addColumn<QList<Feed>>("feeds");
    QTest::addColumn<QList<QByteArrayList>>("replies");
    QTest::addColumn<QByteArray>("pending");

    // 5 bytes alone return nothing and stay pending, and the next 8 complete the frame.
    QTest::newRow("frame in two parts, 5 + 8")
        << QList<Feed>{{Kind::Frame13, kFrameA.left(5)}, {Kind::Frame13, kFrameA.mid(5)}}
        << QList<QByteArrayList>{{}, {kFrameA}} << QByteArray();
    QTest::newRow("two frames in one feed") << QList<Feed>{{Kind::Frame13, kFrameA + kFrameB}}
                                            << QList<QByteArrayList>{{kFrameA, kFrameB}} << QByteArray();
    // kFrameA plus 7 bytes of kFrameB is 20 bytes. One frame is handed out, and flush returns the
    // 7 bytes still waiting.
    QTest::newRow("20 bytes: one frame, 7 wait") << QList<Feed>{{Kind::Frame13, kFrameA + kFrameB.left(7)}}
                                                 << QList<QByteArrayList>{{kFrameA}} << kFrameB.left(7);
    QTest::newRow("second frame completed across feeds")
        << QList<Feed>{{Kind::Frame13, kFrameA + kFrameB.left(7)}, {Kind::Frame13, kFrameB.mid(7)}}
        << QList<QByteArrayList>{{kFrameA}, {kFrameB}} << QByteArray();
    // Frames are cut by length, not by content, so CR and ] inside a Frame13 delivery end nothing.
    QTest::newRow("frame holding CR and ] is not cut")
        << QList<Feed>{{Kind::Frame13, Bytes({0, 0, 3, 0, 8, 0x0D, 0x5D, 0, 0, 0, 0, 0, 0})}}
        << QList<QByteArrayList>{{Bytes({0, 0, 3, 0, 8, 0x0D, 0x5D, 0, 0, 0, 0, 0, 0})}} << QByteArray();
    // A frame whose bytes past its length are not zero waits until the 12
    // bytes after it show that no sounder frame starts among them.
    const QByteArray unpadded = Bytes({0x00, 0x11, 0x03, 0x00, 0x05, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x07});
    // The second feed brings 13 more bytes, enough to rule out a frame starting inside the
    // unpadded one, so both frames come out together.
    QTest::newRow("frame not padded with zeros, then a frame")
        << QList<Feed>{{Kind::Frame13, unpadded}, {Kind::Frame13, kFrameA}}
        << QList<QByteArrayList>{{}, {unpadded, kFrameA}} << QByteArray();
    // After 2 more bytes a frame could still start at its last byte; the
    // third rules that out.
    QTest::newRow("frame not padded with zeros, then a frame byte by byte")
        << QList<Feed>{{Kind::Frame13, unpadded}, {Kind::Frame13, kFrameA.left(2)}, {Kind::Frame13, kFrameA.mid(2, 1)},
                       {Kind::Frame13, kFrameA.mid(3)}}
        << QList<QByteArrayList>{{}, {}, {unpadded}, {kFrameA}} << QByteArray();
    // With no bytes after it, the unpadded frame stays pending, and only flush returns it.
    QTest::newRow("frame not padded with zeros, alone, is left to the flush")
        << QList<Feed>{{Kind::Frame13, unpadded}} << QList<QByteArrayList>{{}} << unpadded;

    // Text replies are handed out with their end mark. IntelliboxReplyText strips the mark later.
    QTest::newRow("text in two parts")
        << QList<Feed>{{Kind::TextUntilEndMark, "SO 9"}, {Kind::TextUntilEndMark, "07 = 1\r]"}}
        << QList<QByteArrayList>{{}, {"SO 907 = 1\r]"}} << QByteArray();
    QTest::newRow("end mark split between feeds")
        << QList<Feed>{{Kind::TextUntilEndMark, "abc\r"}, {Kind::TextUntilEndMark, "]"}}
        << QList<QByteArrayList>{{}, {"abc\r]"}} << QByteArray();
    // Two end marks give two replies, and the "c" after the last mark stays pending.
    QTest::newRow("two texts and a rest in one feed") << QList<Feed>{{Kind::TextUntilEndMark, "a\r]b\r]c"}}
                                                      << QList<QByteArrayList>{{"a\r]", "b\r]"}} << QByteArray("c");
    QTest::newRow("CR alone is no end mark") << QList<Feed>{{Kind::TextUntilEndMark, "a\rb\r]"}}
                                             << QList<QByteArrayList>{{"a\rb\r]"}} << QByteArray();
    QTest::newRow("text without end mark waits for the flush")
        << QList<Feed>{{Kind::TextUntilEndMark, "SO 907"}, {Kind::TextUntilEndMark, " = 1"}}
        << QList<QByteArrayList>{{}, {}} << QByteArray("SO 907 = 1");
    // A single zero byte is kept as pending text and is not dropped.
    QTest::newRow("6050 byte waits for the flush") << QList<Feed>{{Kind::TextUntilEndMark, Bytes({0x00})}}
                                                   << QList<QByteArrayList>{{}} << Bytes({0x00});

    // Feeding a different Kind drops the partial reply of the other Kind, so it never prefixes the
    // new reply.
    QTest::newRow("frame part dropped when text comes")
        << QList<Feed>{{Kind::Frame13, kFrameA.left(5)}, {Kind::TextUntilEndMark, "ok\r]"}}
        << QList<QByteArrayList>{{}, {"ok\r]"}} << QByteArray();
    QTest::newRow("text part dropped when a frame comes")
        << QList<Feed>{{Kind::TextUntilEndMark, "SO 9"}, {Kind::Frame13, kFrameB}}
        << QList<QByteArrayList>{{}, {kFrameB}} << QByteArray();
    // Even an empty feed of the other Kind drops the 12 waiting bytes, so hasPending is false
    // afterwards.
    QTest::newRow("kind change with nothing new keeps nothing")
        << QList<Feed>{{Kind::Frame13, kFrameA.left(12)}, {Kind::TextUntilEndMark, ""}}
        << QList<QByteArrayList>{{}, {}} << QByteArray();
}

void TestReplies::gatherer()
{
    QFETCH(QList<Feed>, feeds);
    QFETCH(QList<QByteArrayList>, replies);
    QFETCH(QByteArray, pending);
    // Each feed must have its expected list, or the loop below would index past the end of
    // replies.
    QCOMPARE(feeds.size(), replies.size());

    ReplyGatherer gatherer;
    for (qsizetype i = 0; i < feeds.size(); ++i) {
        const QByteArrayList got = gatherer.feed(feeds.at(i).bytes, feeds.at(i).kind);
        // The failure message prints both sides in hex, with '|' between replies, so the binary
        // frames can be read in the test log.
        if (got != replies.at(i)) {
            QFAIL(qPrintable(QString("feed %1 returned %2 replies (%3), expected %4 (%5)")
                                 .arg(i + 1)
                                 .arg(got.size())
                                 .arg(QString::fromLatin1(got.join('|').toHex(' ')))
                                 .arg(replies.at(i).size())
                                 .arg(QString::fromLatin1(replies.at(i).join('|').toHex(' ')))));
        }
    }
    // hasPending must agree with flush. Flush empties the gatherer, so a second flush returns
    // nothing.
    QCOMPARE(gatherer.hasPending(), !pending.isEmpty());
    QCOMPARE(gatherer.flush(), pending);
    QVERIFY(!gatherer.hasPending());
    QCOMPARE(gatherer.flush(), QByteArray());
}

void TestReplies::gathererClear()
{
    ReplyGatherer gatherer;
    QVERIFY(gatherer.feed(kFrameA.left(5), Kind::Frame13).isEmpty());
    QVERIFY(gatherer.hasPending());
    // clear drops the 5 waiting bytes, so the complete kFrameB that follows is handed out as it
    // is.
    gatherer.clear();
    QVERIFY(!gatherer.hasPending());
    // The next frame starts afresh: the cleared 5 bytes are not in front of it.
    QCOMPARE(gatherer.feed(kFrameB, Kind::Frame13), QByteArrayList{kFrameB});
    QVERIFY(!gatherer.hasPending());
}

void TestReplies::framesFallBackIntoStep_data()
{
    // deliveries: what the port reads, in turn; shown: the frames handed
    // out, as the reply field shows them.
    QTest::addColumn<QByteArrayList>("deliveries");
    QTest::addColumn<QStringList>("shown");

    const QString busy = QStringLiteral("00310300 8 11223344 55667788");
    const QString a = QStringLiteral("00110300 5 00000000 01000000");

    // The 0xFF before the frames is skipped, and both frames come out.
    QTest::newRow("stray byte before frames") << QByteArrayList{Bytes({0xFF}) + kFrameBusy + kFrameA}
                                              << QStringList{busy, a};
    QTest::newRow("stray zero byte before a frame") << QByteArrayList{Bytes({0x00}) + kFrameBusy}
                                                    << QStringList{busy};
    QTest::newRow("stray byte between frames, each read alone")
        << QByteArrayList{kFrameA, Bytes({0x7F}), kFrameBusy} << QStringList{a, busy};
    // Today's failure: "22334455 66 77880031 03000811", for as long as the
    // line stays busy.
    QTest::newRow("port opened in the middle of a frame on a busy line")
        << QByteArrayList{Bytes({0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}) + kFrameBusy + kFrameBusy + kFrameBusy}
        << QStringList{busy, busy, busy};
    // Pieces of 5 split both the tail and the frames across feeds, and the result must be the
    // same.
    QTest::newRow("the same, read 5 bytes at a time")
        << Pieces(Bytes({0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}) + kFrameBusy + kFrameBusy + kFrameBusy, 5)
        << QStringList{busy, busy, busy};
    // Twelve bytes are kFrameBusy without its first byte. This one-byte-short candidate must be
    // skipped in favour of the complete frame after it.
    QTest::newRow("port opened after the first byte of a frame")
        << QByteArrayList{Bytes({0x31, 0x03, 0x00, 0x08, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}) + kFrameBusy}
        << QStringList{busy};
    // Each of the next rows starts with a 13-byte candidate that breaks the one rule named in the
    // row. The candidate must be skipped and the kFrameBusy after it found.
    QTest::newRow("identifier wider than 29 bits")
        << QByteArrayList{Bytes({0x20, 0x31, 0x03, 0x00, 0x08, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88})
                          + kFrameBusy}
        << QStringList{busy};
    QTest::newRow("length above 8")
        << QByteArrayList{Bytes({0x00, 0x31, 0x03, 0x00, 0x09, 0, 0, 0, 0, 0, 0, 0, 0}) + kFrameBusy}
        << QStringList{busy};
    QTest::newRow("hash without its fixed bits")
        << QByteArrayList{Bytes({0x00, 0x31, 0x12, 0x34, 0x08, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88})
                          + kFrameBusy}
        << QStringList{busy};
    QTest::newRow("hash bits 7-9 read 1, 1, 1")
        << QByteArrayList{Bytes({0x00, 0x31, 0x03, 0x80, 0x08, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88})
                          + kFrameBusy}
        << QStringList{busy};
    // kFrameB is accepted as a whole, and nothing inside it is searched again for a frame start,
    // so kFrameBusy follows it unchanged.
    QTest::newRow("a frame's own bytes are not searched") << QByteArrayList{kFrameB + kFrameBusy}
                                                          << QStringList{QStringLiteral("00110300 8 0000C003 001D0601"),
                                                                         busy};
}

void TestReplies::framesFallBackIntoStep()
{
    QFETCH(QByteArrayList, deliveries);
    QFETCH(QStringList, shown);
    ReplyGatherer gatherer;
    QStringList got;
    for (const QByteArray &bytes : deliveries) {
        const QByteArrayList replies = gatherer.feed(bytes, Kind::Frame13);
        for (const QByteArray &reply : replies)
            got << CS2FrameHexText(reply);
    }
    QCOMPARE(got, shown);
    // An empty flush shows that skipped bytes are dropped and not left pending.
    QCOMPARE(gatherer.flush(), QByteArray());
}

// Every frame our own builder makes, and the simulator's answer to it (the
// same frame with the response bit), is a frame to the gatherer, even after
// a stray byte: falling back into step never drops a real frame.
void TestReplies::ourOwnFramesAreFrames()
{
    CANMaster13 builder;
    // Init is called before any of the builder methods below.
    builder.Init();
    const QByteArrayList frames = {
        builder.SetCVsingle(0xC003, 29, 6),     builder.SetCVsingle(0x0050, 1024, 255),
        builder.GetCVsingle(0x0001, 1),         builder.GetCVmultiple(0x0050, 1, 4),
        builder.SetCVmfxSingle(0x4001, 5, 0, 80), builder.Nothalt(),
        builder.Freigabe(),                     builder.FunktionsBefehl(0x0050, 0, true),
        builder.FunktionsBefehl(0xC003, 0, false), builder.GleisProtokollFreischalten(true, true, true),
        builder.GleisProtokollFreischalten(false, false, false),
    };
    for (const QByteArray &frame : frames) {
        QCOMPARE(frame.size(), 13);
        QByteArray answer = frame;
        // Sets the low bit of the second byte, which forms the answer frame as the comment above
        // describes.
        answer[1] = char(quint8(answer[1]) | 0x01);
        for (const QByteArray &sent : {frame, answer}) {
            ReplyGatherer gatherer;
            // The leading 0xFF forces the gatherer to fall back into step. The second copy checks
            // that it stays in step after the first.
            QCOMPARE(gatherer.feed(Bytes({0xFF}) + sent + sent, Kind::Frame13), (QByteArrayList{sent, sent}));
            QVERIFY(!gatherer.hasPending());
        }
    }
}

void TestReplies::framesStayInStepOnABusyLine_data()
{
    // bytes: what the line carries from the moment the port is opened;
    // shown: the frames handed out, as the reply field shows them. Each row
    // is read in one piece and in pieces of 1, 2, 3, 5 and 8 bytes.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("shown");

    // Replies of a CS2 with hash 0B05, padded with zeros past their length.
    // Each of them is also a valid frame when read one byte early, after a
    // small byte: "0000170B 5 06000030 00010100" instead of the first.
    const QByteArray switch1 = Bytes({0x00, 0x17, 0x0B, 0x05, 0x06, 0x00, 0x00, 0x30, 0x00, 0x01, 0x01, 0x00, 0x00});
    const QByteArray switch2 = Bytes({0x00, 0x17, 0x0B, 0x05, 0x06, 0x00, 0x00, 0x30, 0x01, 0x00, 0x01, 0x00, 0x00});
    const QByteArray switch3 = Bytes({0x00, 0x17, 0x0B, 0x05, 0x06, 0x00, 0x00, 0x30, 0x07, 0x01, 0x00, 0x00, 0x00});
    const QByteArray switch4 = Bytes({0x00, 0x17, 0x0B, 0x05, 0x06, 0x00, 0x00, 0x30, 0x1F, 0x00, 0x01, 0x00, 0x00});
    const QByteArray s88 = Bytes({0x00, 0x23, 0x0B, 0x05, 0x08, 0x00, 0x01, 0x00, 0x05, 0x00, 0x01, 0x00, 0x0A});
    const QByteArray direction = Bytes({0x00, 0x0B, 0x0B, 0x05, 0x05, 0x00, 0x00, 0x00, 0x50, 0x01, 0x00, 0x00, 0x00});
    const QByteArray readCV = Bytes({0x00, 0x0F, 0x0B, 0x05, 0x07, 0x00, 0x00, 0xC0, 0x03, 0x00, 0x01, 0x03, 0x00});

    // Four frames, each 13 bytes, so a whole read gives 52 bytes.
    const QByteArray switches = switch1 + switch2 + switch3 + switch4;
    const QStringList switchesShown = {
        "00170B05 6 00003000 01010000",
        "00170B05 6 00003001 00010000",
        "00170B05 6 00003007 01000000",
        "00170B05 6 0000301F 00010000",
    };
    const QByteArray mixed = s88 + direction + readCV + switch1 + s88;
    const QStringList mixedShown = {
        "00230B05 8 00010005 0001000A", "000B0B05 5 00000050 01000000", "000F0B05 7 0000C003 00010300",
        "00170B05 6 00003000 01010000", "00230B05 8 00010005 0001000A",
    };

    QTest::newRow("switch replies from their start") << switches << switchesShown;
    QTest::newRow("switch replies after a stray zero byte") << Bytes({0x00}) + switches << switchesShown;
    QTest::newRow("switch replies after a stray byte 1F") << Bytes({0x1F}) + switches << switchesShown;
    // switch4.mid(cut) is the last 13 - cut bytes of a frame. For example, cut 5 leaves 8 bytes,
    // and those must produce no frame of their own.
    for (const int cut : {1, 2, 4, 5, 9, 11}) {
        QTest::addRow("switch replies, opened %d bytes into a frame", cut)
            << switch4.mid(cut) + switches << switchesShown;
    }
    QTest::newRow("mixed replies after a stray zero byte") << Bytes({0x00}) + mixed << mixedShown;
    // readCV.mid(6) leaves 7 bytes of a frame tail in front of the five mixed replies.
    QTest::newRow("mixed replies, opened 6 bytes into a frame") << readCV.mid(6) + mixed << mixedShown;

    // Line noise before the replies (drawn once from seeded generators).
    const QList<QByteArray> noise = {
        Bytes({0xB9, 0xF0}),
        Bytes({0xF6, 0x91, 0xD5}),
        Bytes({0x74, 0xE4, 0x02, 0xD1}),
        Bytes({0x84, 0x79, 0x71, 0x05, 0x97}),
        Bytes({0x9A, 0xAB, 0x48, 0x9E, 0x0B, 0x70}),
        Bytes({0x81, 0x0A, 0x4E, 0x0E, 0xED, 0xE9, 0x97}),
        Bytes({0x72, 0x9E, 0xB9, 0x84, 0xD7, 0x2C, 0xB2, 0xFD}),
        Bytes({0xD8, 0x58, 0x96, 0x16, 0x90, 0x2A, 0x03, 0xBF, 0x78}),
        Bytes({0xFA, 0x4F, 0x9E, 0x9B, 0xA2, 0xEB, 0xE8, 0x21, 0x54, 0xF6}),
        Bytes({0x06, 0xE3, 0xFB, 0x07, 0xF3, 0x3E, 0xE8, 0x28, 0xFF, 0x0B, 0x49}),
        Bytes({0x76, 0xCF, 0xBD, 0x10, 0x16, 0xCC, 0xA3, 0xF4, 0x24, 0x74, 0xA3, 0x33}),
    };
    // Noise of 2 to 12 bytes, one row for each length.
    for (const QByteArray &n : noise)
        QTest::addRow("switch replies after %d random bytes", int(n.size())) << n + switches << switchesShown;
    // Noise of small bytes, each of which can begin a frame, as the tail of
    // a frame that the port missed the start of.
    const QList<QByteArray> smallNoise = {
        Bytes({0x1A, 0x13}),
        Bytes({0x17, 0x12, 0x0B}),
        Bytes({0x11, 0x07, 0x01, 0x0F}),
        Bytes({0x18, 0x1A, 0x10, 0x14, 0x19}),
        Bytes({0x08, 0x03, 0x08, 0x0C, 0x09, 0x0D}),
        Bytes({0x15, 0x07, 0x04, 0x13, 0x1A, 0x05, 0x1E}),
        Bytes({0x09, 0x1A, 0x15, 0x01, 0x1B, 0x17, 0x03, 0x16}),
        Bytes({0x03, 0x1E, 0x17, 0x00, 0x19, 0x0F, 0x07, 0x0D, 0x0F}),
        Bytes({0x17, 0x03, 0x11, 0x04, 0x11, 0x0C, 0x08, 0x10, 0x13, 0x16}),
        Bytes({0x14, 0x0A, 0x15, 0x06, 0x11, 0x15, 0x00, 0x03, 0x16, 0x01, 0x1D}),
    };
    for (const QByteArray &n : smallNoise)
        QTest::addRow("switch replies after %d random small bytes", int(n.size())) << n + switches << switchesShown;
    // The last 8 of these bytes and the first frame's first 5 make a valid
    // frame of length 8, which has no padding to tell it from a real one: it
    // takes the first frame's place, and the frames after it are in step.
    QTest::newRow("switch replies after 12 random small bytes")
        << Bytes({0x11, 0x1E, 0x03, 0x0C, 0x13, 0x10, 0x04, 0x1F, 0x01, 0x08, 0x19, 0x1F}) + switches
        << QStringList{"10041F01 8 191F0017 0B050600", "00170B05 6 00003001 00010000",
                       "00170B05 6 00003007 01000000", "00170B05 6 0000301F 00010000"};
}

void TestReplies::framesStayInStepOnABusyLine()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, shown);
    // The whole row is read at once, then in pieces of 1, 2, 3, 5 and 8 bytes, each with a fresh
    // gatherer. The frames handed out must not depend on how the port splits its reads.
    for (const qsizetype piece : {bytes.size(), qsizetype(1), qsizetype(2), qsizetype(3), qsizetype(5), qsizetype(8)}) {
        ReplyGatherer gatherer;
        QStringList got;
        for (const QByteArray &delivery : Pieces(bytes, piece)) {
            for (const QByteArray &reply : gatherer.feed(delivery, Kind::Frame13))
                got << CS2FrameHexText(reply);
        }
        if (got != shown) {
            QFAIL(qPrintable(QString("read in pieces of %1 bytes: shown \"%2\", expected \"%3\"")
                                 .arg(piece)
                                 .arg(got.join("\", \""))
                                 .arg(shown.join("\", \""))));
        }
        // After each reading, nothing may be left pending.
        QCOMPARE(gatherer.flush(), QByteArray());
    }
}

void TestReplies::textWithoutEndMarkIsBounded_data()
{
    // deliveries: what the port reads, in turn; pieces: how many replies of
    // 4096 bytes are handed out; last: the replies after them; pending: what
    // a flush returns afterwards.
    QTest::addColumn<QByteArrayList>("deliveries");
    QTest::addColumn<int>("pieces");
    QTest::addColumn<QByteArrayList>("last");
    QTest::addColumn<QByteArray>("pending");

    const QByteArray mib(1048576, 'x');
    // 1048576 bytes are 256 pieces of 4096. 255 are handed out, and the 256th is held in case an
    // end mark follows, so flush returns it.
    QTest::newRow("1 MiB in one read") << QByteArrayList{mib} << 255 << QByteArrayList{} << QByteArray(4096, 'x');
    // Reads of 1000 bytes must give the same 255 pieces and the same pending rest as a single
    // read.
    QTest::newRow("1 MiB in reads of 1000 bytes") << Pieces(mib, 1000) << 255 << QByteArrayList{}
                                                  << QByteArray(4096, 'x');
    // The "OK\r]" that follows shows no end mark after the held piece, so that piece is released
    // as the 256th, and the answer follows it as its own reply.
    QTest::newRow("1 MiB, then an answer") << QByteArrayList{mib, "OK\r]"} << 256 << QByteArrayList{"OK\r]"}
                                           << QByteArray();
    QTest::newRow("4096 and the end mark: one reply") << QByteArrayList{QByteArray(4096, 'x') + "\r]"} << 0
                                                      << QByteArrayList{QByteArray(4096, 'x') + "\r]"}
                                                      << QByteArray();
    // A 4096-byte block is held, and the CR and ] read later join it into one reply of 4098 bytes.
    QTest::newRow("4096, the end mark read later: one reply")
        << QByteArrayList{QByteArray(4096, 'x'), "\r", "]"} << 0 << QByteArrayList{QByteArray(4096, 'x') + "\r]"}
        << QByteArray();
    // 4097 bytes and the mark: the first 4096 form a piece, and "x\r]" is the reply after it.
    QTest::newRow("4097 and the end mark: a piece and the rest")
        << QByteArrayList{QByteArray(4097, 'x') + "\r]"} << 1 << QByteArrayList{"x\r]"} << QByteArray();
    // The CR is the 4096th byte and "a" is not ], so the piece ends with the CR, and "ab" stays
    // pending.
    QTest::newRow("a CR without ] ends a piece") << QByteArrayList{QByteArray(4095, 'x') + "\rab"} << 0
                                                 << QByteArrayList{QByteArray(4095, 'x') + "\r"} << QByteArray("ab");
}

void TestReplies::textWithoutEndMarkIsBounded()
{
    QFETCH(QByteArrayList, deliveries);
    QFETCH(int, pieces);
    QFETCH(QByteArrayList, last);
    QFETCH(QByteArray, pending);
    ReplyGatherer gatherer;
    QByteArrayList got;
    for (const QByteArray &bytes : deliveries)
        got << gatherer.feed(bytes, Kind::TextUntilEndMark);
    // The total is checked first, so the loop and the mid below never index past the end of got.
    QCOMPARE(got.size(), pieces + last.size());
    for (int i = 0; i < pieces; ++i) {
        // Each of the first pieces replies must be exactly 4096 bytes, all 'x'. A piece that
        // swallowed an end-mark byte fails here.
        if (got.at(i).size() != 4096 || got.at(i).count('x') != 4096)
            QFAIL(qPrintable(QString("reply %1 holds %2 bytes, not 4096 x").arg(i + 1).arg(got.at(i).size())));
    }
    QCOMPARE(got.mid(pieces), last);
    QCOMPARE(gatherer.flush(), pending);
}

KESTROW_TEST_APPLESS_MAIN(TestReplies)
#include "tst_replies.moc"
