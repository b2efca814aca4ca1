#pragma once
#include "engine/Sequence.h"
#include "links/LineSettings.h"

#include <QByteArray>
#include <memory>
#include <optional>

class CANMaster13;

namespace engine {

class ReplyFraming;

// The central units. The central-unit menu lists them in the order of the
// profile table, whatever their values here.
enum class CentralUnit { Mrkl6021 = 0, Intellibox = 1, CCSchnitte2 = 2 };

struct WriteRequest;

// The line settings a central unit proposes when it is chosen. Without a
// speed the speed stays as it is; CTS flow control is never proposed.
struct DefaultLineSettings {
    std::optional<qint32> baud; // in baud
    int dataBits = 8;
    LineSettings::Parity parity = LineSettings::Parity::None;
    LineSettings::StopBits stopBits = LineSettings::StopBits::Two;
    bool doBreak = true;
};

// Everything that differs between central units, in one row each.
struct CentralUnitProfile {
    CentralUnit unit;
    // Its row in the central-unit menu.
    const char *menuText;
    // What a write can carry.
    qint32 regVMin, regVMax;
    qint32 valueMin, valueMax;
    // The write goes to the loco at the address field's address (loc-id ranges
    // of MM2 and DCC).
    bool addressed;
    // Replies: 13-byte CAN frames, or text up to CR "]".
    bool framedReplies;
    // Stop, go, F0 and the protocol selection: frames of the CAN frame
    // builder, or single bytes of the 6050/6051 (no F0, no protocols then).
    bool frameCommands;
    // Line settings proposed when the unit is chosen. A speed the baud list
    // does not offer leaves no speed chosen (and the other settings as they
    // are).
    DefaultLineSettings line;
    // The 0-to-80 box is unticked when the unit is chosen.
    bool untickTranslateZero;
    // Controls only this unit shows.
    bool showsIntelliboxOptions;
    bool showsAddress;    // address label, field and pick list; the DCC decoder type
    bool showsF0AndProtocols;
    // The steps of a write, or nothing when the request makes no command
    // (a frame of thirteen zero bytes). `frames` is the program's CAN frame
    // builder (may be null: no framed unit can write then).
    std::optional<Sequence> (*sequence)(const WriteRequest &request, CANMaster13 *frames);
    // The direct commands as the unit takes them: single bytes, or frames of
    // `frames` (set whenever frameCommands is). Empty when the unit has no
    // such command, or (F0) when the address names no loco of its protocol.
    QByteArray (*stopCommand)(CANMaster13 *frames);
    QByteArray (*goCommand)(CANMaster13 *frames);
    QByteArray (*f0Command)(CANMaster13 *frames, bool on, qint32 address, bool dcc);
    QByteArray (*protocolsCommand)(CANMaster13 *frames, bool mm2, bool dcc, bool mfx);
    // A fresh gatherer of the unit's replies (see framedReplies).
    std::unique_ptr<ReplyFraming> (*replyFraming)();
    // Whether an address names a loco of the unit's protocols (used when
    // `addressed`).
    bool (*addressFits)(qint32 address, bool dcc);
};

} // namespace engine
