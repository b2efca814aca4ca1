/*
 * Holds the arithmetic behind the CV29 and long-address calculators: splitting CV29 into bits and
 * joining them back, and converting between a long address and the CV17/CV18 pair. The field
 * wrappers parse texts with framework::Val and return the fields, updated as text.
 */
#include "catalogues/DccCalculations.h"

#include "framework/Val.h"

namespace catalogues {

std::array<bool, kCv29ShownBits> Cv29BitsOf(qint32 value)
{
    std::array<bool, kCv29ShownBits> bits{};
    // d doubles each step. For 37 the quotients are 37, 18, 9, 4, 2, 1, so bits 0, 2 and 5 are
    // set.
    qint32 d = 1;
    for (int n = 0; n < kCv29ShownBits; ++n) {
        // Truncating division by a positive divisor cannot overflow, and the
        // lowest bit of a negative quotient is its magnitude's lowest bit.
        const qint32 q = value / d;
        bits[n] = (q & 1) != 0;
        d *= 2;
    }
    return bits;
}

qint32 Cv29ValueOf(const std::array<bool, kCv29ShownBits> &setBits)
{
    qint32 r = 0;
    // Builds the value from the highest bit down. {1,0,1,0,0,1} gives 37 again, and bits above
    // kCv29ShownBits never contribute.
    for (int n = kCv29ShownBits - 1; n >= 0; --n)
        r = 2 * r + (setBits[n] ? 1 : 0);
    return r;
}

qint32 Cv29FieldValue(QStringView text)
{
    return framework::Val(text);
}

QString LongAddressAboveMaxText()
{
    return QStringLiteral("max: ") + QString::number(kLongAddressMax);
}

QString LongAddressBelowMinText()
{
    return QStringLiteral("min: ") + QString::number(kLongAddressMin);
}

CvsOfAddress CvsOfLongAddress(qint32 address)
{
    CvsOfAddress out;
    if (address > kLongAddressMax) {
        out.result = CvsOfAddress::Result::AboveMax;
    } else if (address < kLongAddressMin) {
        out.result = CvsOfAddress::Result::BelowMin;
    } else {
        // For 1234: 1234/256 = 4, so cv17 = 4|192 = 196, and cv18 = 1234&255 = 210.
        out.cv17 = (address / 256) | 192;
        out.cv18 = address & 255;
    }
    return out;
}

AddressOfCvs LongAddressOfCvs(qint32 cv17, qint32 cv18)
{
    // Converting to unsigned is defined for every value (modulo 2^64).
    const quint64 high = static_cast<quint64>(static_cast<qint64>(cv17)) & 63u;
    AddressOfCvs out;
    // cv18 is neither masked nor range-checked; it is added as is, in 64 bits.
    out.address = static_cast<qint64>(high) * 256 + cv18;
    out.cv17 = static_cast<qint32>(high | 192u);
    return out;
}

LongAddressFields CalculateCvs(const LongAddressFields &fields)
{
    // Out of range, only the address field changes, to the "max:"/"min:" text, and the CV fields
    // keep what was typed.
    LongAddressFields out = fields;
    const CvsOfAddress cvs = CvsOfLongAddress(framework::Val(fields.address));
    switch (cvs.result) {
    case CvsOfAddress::Result::AboveMax:
        out.address = LongAddressAboveMaxText();
        break;
    case CvsOfAddress::Result::BelowMin:
        out.address = LongAddressBelowMinText();
        break;
    case CvsOfAddress::Result::Ok:
        out.cv17 = QString::number(cvs.cv17);
        out.cv18 = QString::number(cvs.cv18);
        break;
    }
    return out;
}

LongAddressFields CalculateAddress(const LongAddressFields &fields)
{
    // The cv18 field keeps its typed text.
    LongAddressFields out = fields;
    const AddressOfCvs a = LongAddressOfCvs(framework::Val(fields.cv17), framework::Val(fields.cv18));
    out.address = QString::number(a.address);
    out.cv17 = QString::number(a.cv17);
    return out;
}

} // namespace catalogues
