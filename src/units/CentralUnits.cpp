/*
 * Holds one profile for each of the Mrkl6021, Intellibox and CC-Schnitte-2 units in a fixed table.
 * Each profile bundles the register and value ranges, the serial line settings and the flags for
 * the window's optional controls. It also holds function pointers that build the register-write
 * sequence, the stop, go, F0 and protocol commands, and the reply framing. ProfileOf finds a
 * profile by its unit, while CentralUnitMenuRows and ProfileOfRow walk the same table, so a menu
 * row is a table index. Only the frame-building functions use the CANMaster13 they are given.
 */
#include "units/CentralUnits.h"

#include "devices/CANMaster13.h"
#include "engine/WriteRequest.h"
#include "units/CS2Frame.h"
#include "units/Sequence6021.h"
#include "units/SequenceCCSchnitte2.h"
#include "units/ReplyFramings.h"
#include "units/SequenceIntellibox.h"
#include "texts/ShellTexts.h"

#include <iterator>

namespace engine {

namespace {

// The frame builder is not needed here. The sequence depends only on the register, the value and
// the reset question in the request's language.
std::optional<Sequence> write6021(const WriteRequest &r, CANMaster13 *)
{
    return Sequence6021(r.regV, r.value, texts::ResetQuestion6021(r.language));
}

std::optional<Sequence> writeIntellibox(const WriteRequest &r, CANMaster13 *)
{
    // The question numbers 13, 14 and 15 match the step messages that stand before the three
    // questions in SequenceIntellibox.
    return SequenceIntellibox(r.regV, r.value, r.precheck,
                              {texts::IntelliboxQuestion(r.language, 13), texts::IntelliboxQuestion(r.language, 14),
                               texts::IntelliboxQuestion(r.language, 15)});
}

std::optional<Sequence> writeCCSchnitte2(const WriteRequest &r, CANMaster13 *frames)
{
    // Without a frame builder no frames can be made, so no sequence is returned and nothing is
    // written.
    if (!frames)
        return std::nullopt;
    const QByteArray go = frames->Freigabe();
    // The address goes through LocIdOf first. DCC address 3 becomes loc id 0xC003, while an MM2
    // address stays as it is.
    const QByteArray value = frames->SetCVsingle(LocIdOf(r.address, r.dcc), r.regV, r.value);
    // Thirteen zero bytes are no command: send nothing.
    if (CANMaster13::IsZeroFrame(go) || CANMaster13::IsZeroFrame(value))
        return std::nullopt;
    return SequenceCCSchnitte2(go, value, texts::CCSchnitte2Question(r.language));
}

using Parity = LineSettings::Parity;
using StopBits = LineSettings::StopBits;

// The 6050/6051 takes stop and go as single bytes and knows no F0 and no
// protocol selection.
QByteArray stop6051(CANMaster13 *)
{
    // The Intellibox profile uses these functions too, so its direct stop and go are also the
    // single bytes 97 and 96.
    return QByteArray(1, char(Command6051::Stop));
}

QByteArray go6051(CANMaster13 *)
{
    return QByteArray(1, char(Command6051::Go));
}

// The two units without frames get these empty results, and their profiles also hide the F0 and
// protocol controls.
QByteArray noF0(CANMaster13 *, bool, qint32, bool)
{
    return {};
}

QByteArray noProtocols(CANMaster13 *, bool, bool, bool)
{
    return {};
}

// The CC-Schnitte-2 takes every direct command as a frame.
QByteArray stopFrame(CANMaster13 *frames)
{
    return frames->Nothalt();
}

QByteArray goFrame(CANMaster13 *frames)
{
    return frames->Freigabe();
}

QByteArray f0Frame(CANMaster13 *frames, bool on, qint32 address, bool dcc)
{
    // An address outside its protocol's loc-id range gives an empty array instead of a frame.
    // Otherwise F0 is function number 0 of that loc id.
    if (!AddressFits(address, dcc))
        return {};
    return frames->FunktionsBefehl(LocIdOf(address, dcc), 0, on);
}

QByteArray protocolsFrame(CANMaster13 *frames, bool mm2, bool dcc, bool mfx)
{
    return frames->GleisProtokollFreischalten(mm2, dcc, mfx);
}

// Register and value travel as address bytes through the 6021 and the
// Intellibox; the CC-Schnitte-2 carries registers up to 1024 in a frame.
const CentralUnitProfile kProfiles[] = {
    {
        .unit = CentralUnit::Mrkl6021,
        .menuText = "Mrkl6021/6051",
        .regVMin = 1, .regVMax = 255,
        .valueMin = 0, .valueMax = 255,
        .addressed = false,
        .framedReplies = false,
        .frameCommands = false,
        .line = {2400, 8, Parity::None, StopBits::Two, true},
        .untickTranslateZero = false,
        .showsIntelliboxOptions = false,
        .showsAddress = false,
        .showsF0AndProtocols = false,
        .sequence = write6021,
        .stopCommand = stop6051,
        .goCommand = go6051,
        .f0Command = noF0,
        .protocolsCommand = noProtocols,
        .replyFraming = MakeTextReplies,
        .addressFits = AddressFits,
    },
    {
        .unit = CentralUnit::Intellibox,
        .menuText = "Intellibox 1 / IR",
        .regVMin = 1, .regVMax = 255,
        .valueMin = 0, .valueMax = 255,
        .addressed = false,
        .framedReplies = false,
        .frameCommands = false,
        .line = {std::nullopt, 8, Parity::None, StopBits::Two, true},
        .untickTranslateZero = false,
        .showsIntelliboxOptions = true,
        .showsAddress = false,
        .showsF0AndProtocols = false,
        .sequence = writeIntellibox,
        .stopCommand = stop6051,
        .goCommand = go6051,
        .f0Command = noF0,
        .protocolsCommand = noProtocols,
        .replyFraming = MakeTextReplies,
        .addressFits = AddressFits,
    },
    {
        .unit = CentralUnit::CCSchnitte2,
        .menuText = "CC-Schnitte-2",
        .regVMin = 1, .regVMax = 1024,
        .valueMin = 0, .valueMax = 255,
        .addressed = true,
        .framedReplies = true,
        .frameCommands = true,
        .line = {500000, 8, Parity::None, StopBits::One, false},
        .untickTranslateZero = true,
        .showsIntelliboxOptions = false,
        .showsAddress = true,
        .showsF0AndProtocols = true,
        .sequence = writeCCSchnitte2,
        .stopCommand = stopFrame,
        .goCommand = goFrame,
        .f0Command = f0Frame,
        .protocolsCommand = protocolsFrame,
        .replyFraming = MakeFrameReplies,
        .addressFits = AddressFits,
    },
};

} // namespace

const CentralUnitProfile &ProfileOf(CentralUnit unit)
{
    for (const CentralUnitProfile &p : kProfiles) {
        if (p.unit == unit)
            return p;
    }
    // A unit not found in the table falls back to the first profile, the Mrkl6021, so a reference
    // to a profile is always returned.
    return kProfiles[0];
}

QStringList CentralUnitMenuRows()
{
    QStringList rows;
    for (const CentralUnitProfile &p : kProfiles)
        rows << QString::fromLatin1(p.menuText);
    return rows;
}

// Any row below 0, such as -1, or any row at or past the table's three entries gives nullptr.
const CentralUnitProfile *ProfileOfRow(int row)
{
    // The menu lists the profiles in the table's order.
    return row >= 0 && row < int(std::size(kProfiles)) ? &kProfiles[row] : nullptr;
}

bool AddressFits(qint32 address, bool dcc)
{
    // A DCC address below 0xC000 is shifted into the DCC range before the check, so DCC address 3
    // is tested as 0xC003 by IsDccLocId. An MM2 address goes unchanged to IsMotorolaLocId.
    const qint32 locId = LocIdOf(address, dcc);
    return dcc ? CANMaster13::IsDccLocId(locId) : CANMaster13::IsMotorolaLocId(locId);
}

} // namespace engine
