#include <QtTest>

#include "devices/CANMaster13.h"
#include "units/CS2Frame.h"
#include "units/Replies.h"

using engine::CS2FrameHexText;
using engine::IntelliboxReplyText;
using engine::ReplyGatherer;
using Kind = engine::ReplyGatherer::Kind;

namespace {

enum class ReplyFormat { Hex, Text };

struct Feed {
    Kind kind;
    QByteArray bytes;
};

QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (const int v : values)
        b.append(static_cast<char>(v));
    return b;
}

// Two replies of the CC-Schnitte-2.
const QByteArray kFrameA = Bytes({0x00, 0x11, 0x03, 0x00, 0x05, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00});
const QByteArray kFrameB = Bytes({0x00, 0x11, 0x03, 0x00, 0x08, 0x00, 0x00, 0xC0, 0x03, 0x00, 0x1D, 0x06, 0x01});
// A frame as a busy CAN line carries it: "00310300 8 11223344 55667788".
const QByteArray kFrameBusy = Bytes({0x00, 0x31, 0x03, 0x00, 0x08, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88});

// The bytes cut into deliveries of n bytes (the last one shorter).
QByteArrayList Pieces(const QByteArray &bytes, qsizetype n)
{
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
    void textWithoutEndMarkIsBounded_data();
    void textWithoutEndMarkIsBounded();
};

void TestReplies::replyText_data()
{
    QTest::addColumn<ReplyFormat>("format");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("shown");

    QTest::newRow("frame, DLC 5") << ReplyFormat::Hex << kFrameA << QString("00110300 5 00000000 01000000");
    QTest::newRow("frame, DLC 8, digits A-F") << ReplyFormat::Hex << kFrameB << QString("00110300 8 0000C003 001D0601");
    QTest::newRow("two frames: only the first") << ReplyFormat::Hex << kFrameB + kFrameA
                                                << QString("00110300 8 0000C003 001D0601");
    QTest::newRow("all FF: DLC in two digits") << ReplyFormat::Hex << QByteArray(13, char(0xFF))
                                               << QString("FFFFFFFF FF FFFFFFFF FFFFFFFF");
    QTest::newRow("all zero") << ReplyFormat::Hex << QByteArray(13, '\0') << QString("00000000 0 00000000 00000000");
    QTest::newRow("8 bytes: the rest shows nothing") << ReplyFormat::Hex << kFrameA.left(8) << QString("00110300 5 000000");
    QTest::newRow("10 bytes: D4 with its blank") << ReplyFormat::Hex << kFrameA.left(10)
                                                 << QString("00110300 5 00000000 01");
    QTest::newRow("4 bytes: no DLC, no blank") << ReplyFormat::Hex << kFrameA.left(4) << QString("00110300");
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
    QTest::newRow("byte E9 is e acute (Latin-1)") << ReplyFormat::Text << QByteArray("caf\xE9\r]")
                                                  << QString("caf") + QChar(0xE9);
    QTest::newRow("zero byte kept") << ReplyFormat::Text << QByteArray("a\0b\r]", 5) << QString("a") + QChar(0) + "b";
    QTest::newRow("6050 byte, no end mark") << ReplyFormat::Text << Bytes({0x80}) << QString(QChar(0x80));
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
    QCOMPARE(format == ReplyFormat::Hex ? CS2FrameHexText(reply) : IntelliboxReplyText(reply), shown);
}

void TestReplies::gatherer_data()
{
    // feeds: the deliveries in order; replies: what each delivery returns;
    // pending: what a flush returns afterwards.
    QTest::addColumn<QList<Feed>>("feeds");
    QTest::addColumn<QList<QByteArrayList>>("replies");
    QTest::addColumn<QByteArray>("pending");

    QTest::newRow("frame in two parts, 5 + 8")
        << QList<Feed>{{Kind::Frame13, kFrameA.left(5)}, {Kind::Frame13, kFrameA.mid(5)}}
        << QList<QByteArrayList>{{}, {kFrameA}} << QByteArray();
    QTest::newRow("two frames in one feed") << QList<Feed>{{Kind::Frame13, kFrameA + kFrameB}}
                                            << QList<QByteArrayList>{{kFrameA, kFrameB}} << QByteArray();
    QTest::newRow("20 bytes: one frame, 7 wait") << QList<Feed>{{Kind::Frame13, kFrameA + kFrameB.left(7)}}
                                                 << QList<QByteArrayList>{{kFrameA}} << kFrameB.left(7);
    QTest::newRow("second frame completed across feeds")
        << QList<Feed>{{Kind::Frame13, kFrameA + kFrameB.left(7)}, {Kind::Frame13, kFrameB.mid(7)}}
        << QList<QByteArrayList>{{kFrameA}, {kFrameB}} << QByteArray();
    QTest::newRow("frame holding CR and ] is not cut")
        << QList<Feed>{{Kind::Frame13, Bytes({0, 0, 3, 0, 8, 0x0D, 0x5D, 0, 0, 0, 0, 0, 0})}}
        << QList<QByteArrayList>{{Bytes({0, 0, 3, 0, 8, 0x0D, 0x5D, 0, 0, 0, 0, 0, 0})}} << QByteArray();

    QTest::newRow("text in two parts")
        << QList<Feed>{{Kind::TextUntilEndMark, "SO 9"}, {Kind::TextUntilEndMark, "07 = 1\r]"}}
        << QList<QByteArrayList>{{}, {"SO 907 = 1\r]"}} << QByteArray();
    QTest::newRow("end mark split between feeds")
        << QList<Feed>{{Kind::TextUntilEndMark, "abc\r"}, {Kind::TextUntilEndMark, "]"}}
        << QList<QByteArrayList>{{}, {"abc\r]"}} << QByteArray();
    QTest::newRow("two texts and a rest in one feed") << QList<Feed>{{Kind::TextUntilEndMark, "a\r]b\r]c"}}
                                                      << QList<QByteArrayList>{{"a\r]", "b\r]"}} << QByteArray("c");
    QTest::newRow("CR alone is no end mark") << QList<Feed>{{Kind::TextUntilEndMark, "a\rb\r]"}}
                                             << QList<QByteArrayList>{{"a\rb\r]"}} << QByteArray();
    QTest::newRow("text without end mark waits for the flush")
        << QList<Feed>{{Kind::TextUntilEndMark, "SO 907"}, {Kind::TextUntilEndMark, " = 1"}}
        << QList<QByteArrayList>{{}, {}} << QByteArray("SO 907 = 1");
    QTest::newRow("6050 byte waits for the flush") << QList<Feed>{{Kind::TextUntilEndMark, Bytes({0x00})}}
                                                   << QList<QByteArrayList>{{}} << Bytes({0x00});

    QTest::newRow("frame part dropped when text comes")
        << QList<Feed>{{Kind::Frame13, kFrameA.left(5)}, {Kind::TextUntilEndMark, "ok\r]"}}
        << QList<QByteArrayList>{{}, {"ok\r]"}} << QByteArray();
    QTest::newRow("text part dropped when a frame comes")
        << QList<Feed>{{Kind::TextUntilEndMark, "SO 9"}, {Kind::Frame13, kFrameB}}
        << QList<QByteArrayList>{{}, {kFrameB}} << QByteArray();
    QTest::newRow("kind change with nothing new keeps nothing")
        << QList<Feed>{{Kind::Frame13, kFrameA.left(12)}, {Kind::TextUntilEndMark, ""}}
        << QList<QByteArrayList>{{}, {}} << QByteArray();
}

void TestReplies::gatherer()
{
    QFETCH(QList<Feed>, feeds);
    QFETCH(QList<QByteArrayList>, replies);
    QFETCH(QByteArray, pending);
    QCOMPARE(feeds.size(), replies.size());

    ReplyGatherer gatherer;
    for (qsizetype i = 0; i < feeds.size(); ++i) {
        const QByteArrayList got = gatherer.feed(feeds.at(i).bytes, feeds.at(i).kind);
        if (got != replies.at(i)) {
            QFAIL(qPrintable(QString("feed %1 returned %2 replies (%3), expected %4 (%5)")
                                 .arg(i + 1)
                                 .arg(got.size())
                                 .arg(QString::fromLatin1(got.join('|').toHex(' ')))
                                 .arg(replies.at(i).size())
                                 .arg(QString::fromLatin1(replies.at(i).join('|').toHex(' ')))));
        }
    }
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
    QTest::newRow("the same, read 5 bytes at a time")
        << Pieces(Bytes({0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}) + kFrameBusy + kFrameBusy + kFrameBusy, 5)
        << QStringList{busy, busy, busy};
    QTest::newRow("port opened after the first byte of a frame")
        << QByteArrayList{Bytes({0x31, 0x03, 0x00, 0x08, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}) + kFrameBusy}
        << QStringList{busy};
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
    QCOMPARE(gatherer.flush(), QByteArray());
}

// Every frame our own builder makes, and the simulator's answer to it (the
// same frame with the response bit), is a frame to the gatherer, even after
// a stray byte: falling back into step never drops a real frame.
void TestReplies::ourOwnFramesAreFrames()
{
    CANMaster13 builder;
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
        answer[1] = char(quint8(answer[1]) | 0x01);
        for (const QByteArray &sent : {frame, answer}) {
            ReplyGatherer gatherer;
            QCOMPARE(gatherer.feed(Bytes({0xFF}) + sent + sent, Kind::Frame13), (QByteArrayList{sent, sent}));
            QVERIFY(!gatherer.hasPending());
        }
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
    QTest::newRow("1 MiB in one read") << QByteArrayList{mib} << 255 << QByteArrayList{} << QByteArray(4096, 'x');
    QTest::newRow("1 MiB in reads of 1000 bytes") << Pieces(mib, 1000) << 255 << QByteArrayList{}
                                                  << QByteArray(4096, 'x');
    QTest::newRow("1 MiB, then an answer") << QByteArrayList{mib, "OK\r]"} << 256 << QByteArrayList{"OK\r]"}
                                           << QByteArray();
    QTest::newRow("4096 and the end mark: one reply") << QByteArrayList{QByteArray(4096, 'x') + "\r]"} << 0
                                                      << QByteArrayList{QByteArray(4096, 'x') + "\r]"}
                                                      << QByteArray();
    QTest::newRow("4096, the end mark read later: one reply")
        << QByteArrayList{QByteArray(4096, 'x'), "\r", "]"} << 0 << QByteArrayList{QByteArray(4096, 'x') + "\r]"}
        << QByteArray();
    QTest::newRow("4097 and the end mark: a piece and the rest")
        << QByteArrayList{QByteArray(4097, 'x') + "\r]"} << 1 << QByteArrayList{"x\r]"} << QByteArray();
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
    QCOMPARE(got.size(), pieces + last.size());
    for (int i = 0; i < pieces; ++i) {
        if (got.at(i).size() != 4096 || got.at(i).count('x') != 4096)
            QFAIL(qPrintable(QString("reply %1 holds %2 bytes, not 4096 x").arg(i + 1).arg(got.at(i).size())));
    }
    QCOMPARE(got.mid(pieces), last);
    QCOMPARE(gatherer.flush(), pending);
}

QTEST_APPLESS_MAIN(TestReplies)
#include "tst_replies.moc"
