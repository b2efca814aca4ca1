/*
 * Tests the CV29 and long-address calculations by routing field text through them and checking the
 * radio buttons, derived values and rewritten fields. The CV29 rows parse the text, split it into
 * the shown bits, map those to button members and rebuild the value. The long-address rows run
 * CalculateCvs and CalculateAddress on three text fields. The final test round-trips every address
 * from 1 to 16383.
 */
#include <QtTest>

#include "catalogues/DccCalculations.h"
#include "TestMain.h"

using catalogues::LongAddressFields;

namespace {

// The radio-button members that show a value: member 2n for bit n clear,
// member 2n+1 for bit n set.
QList<int> MembersShowing(const std::array<bool, catalogues::kCv29ShownBits> &bits)
{
    QList<int> members;
    for (int n = 0; n < catalogues::kCv29ShownBits; ++n)
        members << 2 * n + (bits[n] ? 1 : 0);
    return members;
}

} // namespace

class TestDccCalculations : public QObject {
    Q_OBJECT

private slots:
    void cv29FromField_data();
    void cv29FromField();
    void cv29ValueOfBits_data();
    void cv29ValueOfBits();
    void addressToCvs_data();
    void addressToCvs();
    void cvsToAddress_data();
    void cvsToAddress();
    void everyAddressComesBack();
};

void TestDccCalculations::cv29FromField_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("members");
    QTest::addColumn<int>("value");
    // text in the field, members selected, value the buttons then give
    QTest::newRow("0") << "0" << QList<int>{0, 2, 4, 6, 8, 10} << 0;
    QTest::newRow("1") << "1" << QList<int>{1, 2, 4, 6, 8, 10} << 1;
    QTest::newRow("6") << "6" << QList<int>{0, 3, 5, 6, 8, 10} << 6;
    QTest::newRow("34") << "34" << QList<int>{0, 3, 4, 6, 8, 11} << 34;
    QTest::newRow("63") << "63" << QList<int>{1, 3, 5, 7, 9, 11} << 63;
    // Only the low six bits are shown, so 64 (bit 6) lights no button and gives back 0.
    QTest::newRow("64 shows no bit") << "64" << QList<int>{0, 2, 4, 6, 8, 10} << 0;
    // 100 is 0b1100100, and 100 & 63 = 36 = 0b100100, so bits 2 and 5 are set: members 4+1 and
    // 10+1.
    QTest::newRow("100") << "100" << QList<int>{0, 2, 5, 6, 8, 11} << 36;
    QTest::newRow("255") << "255" << QList<int>{1, 3, 5, 7, 9, 11} << 63;
    // A negative entry shows the bits of its magnitude, not of its two's complement: -1 gives 1,
    // not 63.
    QTest::newRow("-1 like 1") << "-1" << QList<int>{1, 2, 4, 6, 8, 10} << 1;
    QTest::newRow("-6 like 6") << "-6" << QList<int>{0, 3, 5, 6, 8, 10} << 6;
    QTest::newRow("-64 like 0") << "-64" << QList<int>{0, 2, 4, 6, 8, 10} << 0;
    QTest::newRow("largest 32-bit") << "2147483647" << QList<int>{1, 3, 5, 7, 9, 11} << 63;
    QTest::newRow("smallest 32-bit") << "-2147483648" << QList<int>{0, 2, 4, 6, 8, 10} << 0;
    // The digits overflow 32 bits and clamp to 2147483647, whose low six bits are all set.
    QTest::newRow("beyond 32 bits saturates high") << "99999999999" << QList<int>{1, 3, 5, 7, 9, 11} << 63;
    QTest::newRow("beyond 32 bits saturates low") << "-99999999999" << QList<int>{0, 2, 4, 6, 8, 10} << 0;
    QTest::newRow("empty") << "" << QList<int>{0, 2, 4, 6, 8, 10} << 0;
    QTest::newRow("no leading number") << "abc" << QList<int>{0, 2, 4, 6, 8, 10} << 0;
    QTest::newRow("number then letters") << "38x" << QList<int>{0, 3, 5, 6, 8, 11} << 38;
    // Only the leading whole number counts: "5.9" reads as 5 = 0b101.
    QTest::newRow("fraction") << "5.9" << QList<int>{1, 2, 5, 6, 8, 10} << 5;
}

void TestDccCalculations::cv29FromField()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, members);
    QFETCH(int, value);
    // The value is rebuilt from the bits, not taken from the text, so it can differ from the
    // entry, as with 100 giving 36.
    const auto bits = catalogues::Cv29BitsOf(catalogues::Cv29FieldValue(text));
    QCOMPARE(MembersShowing(bits), members);
    QCOMPARE(catalogues::Cv29ValueOf(bits), value);
}

void TestDccCalculations::cv29ValueOfBits_data()
{
    QTest::addColumn<QList<bool>>("set");
    QTest::addColumn<int>("value");
    QTest::newRow("none") << QList<bool>{false, false, false, false, false, false} << 0;
    QTest::newRow("bit 0") << QList<bool>{true, false, false, false, false, false} << 1;
    QTest::newRow("bit 1") << QList<bool>{false, true, false, false, false, false} << 2;
    // Bits 1, 2 and 5 give 2 + 4 + 32 = 38.
    QTest::newRow("bits 1, 2, 5") << QList<bool>{false, true, true, false, false, true} << 38;
    QTest::newRow("bit 5") << QList<bool>{false, false, false, false, false, true} << 32;
    QTest::newRow("all") << QList<bool>{true, true, true, true, true, true} << 63;
}

void TestDccCalculations::cv29ValueOfBits()
{
    QFETCH(QList<bool>, set);
    QFETCH(int, value);
    std::array<bool, catalogues::kCv29ShownBits> bits{};
    for (int n = 0; n < catalogues::kCv29ShownBits; ++n)
        bits[n] = set[n];
    QCOMPARE(catalogues::Cv29ValueOf(bits), value);
}

void TestDccCalculations::addressToCvs_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("addressAfter");
    QTest::addColumn<QString>("cv17");
    QTest::addColumn<QString>("cv18");
    // The CV fields hold "7" and "8" before; a range message leaves them.
    QTest::newRow("1000") << "1000" << "1000" << "195" << "232";
    QTest::newRow("1") << "1" << "1" << "192" << "1";
    QTest::newRow("127, below 128 is accepted") << "127" << "127" << "192" << "127";
    QTest::newRow("255") << "255" << "255" << "192" << "255";
    // 256 carries into the high part: 192 + 1 = 193, with a low byte of 0.
    QTest::newRow("256") << "256" << "256" << "193" << "0";
    QTest::newRow("2000") << "2000" << "2000" << "199" << "208";
    QTest::newRow("9999") << "9999" << "9999" << "231" << "15";
    QTest::newRow("16383") << "16383" << "16383" << "255" << "255";
    // Above the range, the address field is replaced by the message and both CVs keep their old
    // text.
    QTest::newRow("16384") << "16384" << "max: 16383" << "7" << "8";
    QTest::newRow("beyond 32 bits") << "99999999999" << "max: 16383" << "7" << "8";
    QTest::newRow("0") << "0" << "min: 1" << "7" << "8";
    QTest::newRow("negative") << "-5" << "min: 1" << "7" << "8";
    QTest::newRow("below 32 bits") << "-99999999999" << "min: 1" << "7" << "8";
    QTest::newRow("empty") << "" << "min: 1" << "7" << "8";
    QTest::newRow("no leading number") << "abc" << "min: 1" << "7" << "8";
    // A previous message reads as no number, so it counts as below the minimum.
    QTest::newRow("max message again") << "max: 16383" << "min: 1" << "7" << "8";
    QTest::newRow("min message again") << "min: 1" << "min: 1" << "7" << "8";
    // Trailing letters are ignored for the calculation, but the address field keeps its text.
    QTest::newRow("number then letters") << "1000abc" << "1000abc" << "195" << "232";
}

void TestDccCalculations::addressToCvs()
{
    QFETCH(QString, address);
    QFETCH(QString, addressAfter);
    QFETCH(QString, cv17);
    QFETCH(QString, cv18);
    // The CV fields start as "7" and "8" so that a rejected address shows they were left
    // untouched.
    const LongAddressFields out = catalogues::CalculateCvs({address, QStringLiteral("7"), QStringLiteral("8")});
    QCOMPARE(out.address, addressAfter);
    QCOMPARE(out.cv17, cv17);
    QCOMPARE(out.cv18, cv18);
}

void TestDccCalculations::cvsToAddress_data()
{
    QTest::addColumn<QString>("cv17");
    QTest::addColumn<QString>("cv18");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("cv17After");
    QTest::newRow("195 232") << "195" << "232" << "1000" << "195";
    // CV17 is ORed with 192: 3 | 192 = 195, and the address is (3 & 63) * 256 + 232 = 1000.
    QTest::newRow("bits 6 and 7 are set") << "3" << "232" << "1000" << "195";
    QTest::newRow("CV18 not limited") << "192" << "300" << "300" << "192";
    // 256 & 63 = 0, so only CV18 contributes to the address.
    QTest::newRow("256 has no low bit") << "256" << "5" << "5" << "192";
    QTest::newRow("both empty") << "" << "" << "0" << "192";
    QTest::newRow("255 255") << "255" << "255" << "16383" << "255";
    QTest::newRow("letters read as 0") << "abc" << "x7" << "0" << "192";
    // Entries beyond the whole numbers in range: no overflow, a defined result.
    QTest::newRow("largest CV18") << "63" << "2147483647" << "2147499775" << "255";
    QTest::newRow("smallest CV18") << "0" << "-2147483648" << "-2147483648" << "192";
    QTest::newRow("both beyond 32 bits") << "99999999999" << "99999999999" << "2147499775" << "255";
    // -1 & 63 = 63, so the address is 63 * 256 = 16128 and CV17 becomes 255.
    QTest::newRow("negative CV17, two's complement") << "-1" << "0" << "16128" << "255";
}

void TestDccCalculations::cvsToAddress()
{
    QFETCH(QString, cv17);
    QFETCH(QString, cv18);
    QFETCH(QString, address);
    QFETCH(QString, cv17After);
    // The address field's "12" is input that CalculateAddress replaces, while CV18 passes through
    // unchanged.
    const LongAddressFields out = catalogues::CalculateAddress({QStringLiteral("12"), cv17, cv18});
    QCOMPARE(out.address, address);
    QCOMPARE(out.cv17, cv17After);
    QCOMPARE(out.cv18, cv18);  // the CV18 field keeps its text
}

void TestDccCalculations::everyAddressComesBack()
{
    // Covers the full accepted range, 1 to 16383, so any value whose CVs fail to map back is named
    // in the failure message.
    for (int address = 1; address <= 16383; ++address) {
        const LongAddressFields cvs = catalogues::CalculateCvs({QString::number(address), {}, {}});
        const LongAddressFields back = catalogues::CalculateAddress({{}, cvs.cv17, cvs.cv18});
        if (back.address != QString::number(address) || back.cv17 != cvs.cv17 || back.cv18 != cvs.cv18)
            QFAIL(qPrintable(QStringLiteral("address %1 gives CV17 %2, CV18 %3 and comes back as %4 (CV17 %5)")
                                 .arg(address)
                                 .arg(cvs.cv17, cvs.cv18, back.address, back.cv17)));
    }
}

KESTROW_TEST_APPLESS_MAIN(TestDccCalculations)
#include "tst_dcccalculations.moc"
