#pragma once
#include <QString>
#include <QStringView>

#include <array>

// The arithmetic of the two DCC calculators: the configuration register CV29
// from its bits and back, and the long loco address from CV17 and CV18 and
// back. No widgets: the calculator windows hand their field texts in and show
// what comes out.
namespace catalogues {

// --- CV29 ---

// The bits 0 to 5 of CV29 that have a pair of buttons in the calculator.
constexpr int kCv29ShownBits = 6;

// The bits 0 to 5 that a value shows: bit n is the lowest bit of value / 2^n,
// the quotient truncated toward zero. Bits 6 and up never show, and a
// negative value shows the bits of its magnitude (-6 shows like 6).
std::array<bool, kCv29ShownBits> Cv29BitsOf(qint32 value);

// The value, 0 to 63, of the bits 0 to 5 that are set.
qint32 Cv29ValueOf(const std::array<bool, kCv29ShownBits> &setBits);

// The value of the calculator's field: its leading decimal number (0 when it
// has none), saturated at the 32-bit limits.
qint32 Cv29FieldValue(QStringView text);

// --- long address (CV17 and CV18) ---

constexpr qint32 kLongAddressMin = 1;
constexpr qint32 kLongAddressMax = 16383;  // the largest 14-bit number

// What the address field shows for an address out of range.
QString LongAddressAboveMaxText();  // "max: 16383"
QString LongAddressBelowMinText();  // "min: 1"

struct CvsOfAddress {
    enum class Result { Ok, AboveMax, BelowMin };
    Result result = Result::Ok;
    qint32 cv17 = 0;  // 192 + the address's upper six bits (Ok only)
    qint32 cv18 = 0;  // the address's lower eight bits (Ok only)
};
// CV17 and CV18 of a long address from 1 to 16383.
CvsOfAddress CvsOfLongAddress(qint32 address);

struct AddressOfCvs {
    qint64 address = 0;  // 256 x (CV17's six low bits) + CV18
    qint32 cv17 = 0;     // CV17 with bits 6 and 7 set
};
// The long address of a CV17 and a CV18 entry. Only the six low bits of CV17
// count (a negative entry counts as its two's complement); CV18 is taken as
// it is, neither masked nor limited, so the sum is kept in 64 bits.
AddressOfCvs LongAddressOfCvs(qint32 cv17, qint32 cv18);

// The texts of the calculator's three fields.
struct LongAddressFields {
    QString address, cv17, cv18;
    bool operator==(const LongAddressFields &) const = default;
};
// "Calculate CVs": reads the address field; writes CV17 and CV18, or puts the
// range message into the address field and leaves the CV fields alone.
LongAddressFields CalculateCvs(const LongAddressFields &fields);
// "Calculate addr.": reads both CV fields; writes the address and rewrites
// CV17 with bits 6 and 7 set; the CV18 field keeps its text.
LongAddressFields CalculateAddress(const LongAddressFields &fields);

} // namespace catalogues
