#include <QtTest>

#include "engine/Replies.h"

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
        << QList<Feed>{{Kind::Frame13, Bytes({0, 0, 0, 0, 8, 0x0D, 0x5D, 0, 0, 0, 0, 0, 0})}}
        << QList<QByteArrayList>{{Bytes({0, 0, 0, 0, 8, 0x0D, 0x5D, 0, 0, 0, 0, 0, 0})}} << QByteArray();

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

QTEST_APPLESS_MAIN(TestReplies)
#include "tst_replies.moc"
