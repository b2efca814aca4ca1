#include "units/CentralUnits.h"

#include "devices/CANMaster13.h"
#include "engine/WriteRequest.h"
#include "units/CS2Frame.h"
#include "units/Sequence6021.h"
#include "units/SequenceCCSchnitte2.h"
#include "units/SequenceIntellibox.h"
#include "texts/ShellTexts.h"

#include <iterator>

namespace engine {

namespace {

std::optional<Sequence> write6021(const WriteRequest &r, CANMaster13 *)
{
    return Sequence6021(r.regV, r.value, texts::ResetQuestion6021(r.language));
}

std::optional<Sequence> writeIntellibox(const WriteRequest &r, CANMaster13 *)
{
    return SequenceIntellibox(r.regV, r.value, r.precheck,
                              {texts::IntelliboxQuestion(r.language, 13), texts::IntelliboxQuestion(r.language, 14),
                               texts::IntelliboxQuestion(r.language, 15)});
}

std::optional<Sequence> writeCCSchnitte2(const WriteRequest &r, CANMaster13 *frames)
{
    if (!frames)
        return std::nullopt;
    const QByteArray go = frames->Freigabe();
    const QByteArray value = frames->SetCVsingle(LocIdOf(r.address, r.dcc), r.regV, r.value);
    // Thirteen zero bytes are no command: send nothing.
    if (CANMaster13::IsZeroFrame(go) || CANMaster13::IsZeroFrame(value))
        return std::nullopt;
    return SequenceCCSchnitte2(go, value, texts::CCSchnitte2Question(r.language));
}

using Parity = LineSettings::Parity;
using StopBits = LineSettings::StopBits;

// Register and value travel as address bytes through the 6021 and the
// Intellibox; the CC-Schnitte-2 carries registers up to 1024 in a frame.
const CentralUnitProfile kProfiles[] = {
    {CentralUnit::Mrkl6021, "Mrkl6021/6051", 1, 255, 0, 255,
     /*addressed*/ false, /*framedReplies*/ false, /*frameCommands*/ false,
     /*line*/ {2400, 8, Parity::None, StopBits::Two, true}, /*untickTranslateZero*/ false,
     /*showsIntelliboxOptions*/ false, /*showsAddress*/ false, /*showsF0AndProtocols*/ false, write6021,
     /*addressFits*/ nullptr},
    {CentralUnit::Intellibox, "Intellibox 1 / IR", 1, 255, 0, 255,
     false, false, false,
     {std::nullopt, 8, Parity::None, StopBits::Two, true}, false,
     true, false, false, writeIntellibox, nullptr},
    {CentralUnit::CCSchnitte2, "CC-Schnitte-2", 1, 1024, 0, 255,
     true, true, true,
     {500000, 8, Parity::None, StopBits::One, false}, true,
     false, true, true, writeCCSchnitte2, AddressFits},
};

} // namespace

const CentralUnitProfile &ProfileOf(CentralUnit unit)
{
    for (const CentralUnitProfile &p : kProfiles) {
        if (p.unit == unit)
            return p;
    }
    return kProfiles[0];
}

QStringList CentralUnitMenuRows()
{
    QStringList rows;
    for (const CentralUnitProfile &p : kProfiles)
        rows << QString::fromLatin1(p.menuText);
    return rows;
}

const CentralUnitProfile *ProfileOfRow(int row)
{
    // The menu lists the profiles in the table's order.
    return row >= 0 && row < int(std::size(kProfiles)) ? &kProfiles[row] : nullptr;
}

bool AddressFits(qint32 address, bool dcc)
{
    const qint32 locId = LocIdOf(address, dcc);
    return dcc ? CANMaster13::IsDccLocId(locId) : CANMaster13::IsMotorolaLocId(locId);
}

} // namespace engine
