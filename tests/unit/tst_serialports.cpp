#include <QtTest>
#include <QSerialPortInfo>

#include "links/SerialPorts.h"
#include "TestMain.h"

using engine::SerialPortInfo;

namespace {

// The system's list as Qt gives it, "name|path" per row. Listing the ports
// opens none of them.
QStringList Listed()
{
    QStringList rows;
    const auto available = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : available)
        rows << info.portName() + u'|' + info.systemLocation();
    return rows;
}

QStringList Rows(const QList<SerialPortInfo> &ports)
{
    QStringList rows;
    for (const SerialPortInfo &port : ports)
        rows << port.name + u'|' + port.path;
    return rows;
}

} // namespace

class TestSerialPorts : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void earlyListingFillsTheFirstCall();
    void testEnumeratorWinsOverTheEarlyListing();
};

void TestSerialPorts::cleanup()
{
    engine::SetSerialPortEnumerator({});
}

void TestSerialPorts::earlyListingFillsTheFirstCall()
{
    engine::StartSerialPortEnumeration();
    // Started twice, it still lists once.
    engine::StartSerialPortEnumeration();
    QCOMPARE(Rows(engine::SerialPorts()), Listed());
    QCOMPARE(Rows(engine::SerialPorts()), Listed());
}

void TestSerialPorts::testEnumeratorWinsOverTheEarlyListing()
{
    engine::StartSerialPortEnumeration();
    engine::SetSerialPortEnumerator([] {
        return QList<SerialPortInfo>{{QStringLiteral("cusim"), QStringLiteral("/dev/pts/7")},
                                     {QStringLiteral("other"), QStringLiteral("/dev/pts/9")}};
    });
    QCOMPARE(Rows(engine::SerialPorts()), (QStringList{"cusim|/dev/pts/7", "other|/dev/pts/9"}));
    // The early listing was dropped with that call: the system's list is
    // listed afresh once the test's enumerator goes.
    engine::SetSerialPortEnumerator({});
    QCOMPARE(Rows(engine::SerialPorts()), Listed());
}

KESTROW_TEST_GUILESS_MAIN(TestSerialPorts)
#include "tst_serialports.moc"
