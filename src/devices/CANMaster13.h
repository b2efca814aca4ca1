#pragma once

#include <QByteArray>
#include <QString>

// One message of the CC-Schnitte-2 (Maerklin CS2 CAN format): exactly 13 raw
// bytes, CAN identifier (4 bytes, high byte first), DLC, then D0..D7.
using CS2Frame = QByteArray;

// The CAN command numbers the builders use; identifier byte 1 is twice the
// number (response bit 0).
namespace CS2Command {
enum : quint8 {
    System = 0,      // D0-D3 device UID, D4 sub-command
    Function = 6,    // locomotive function
    ReadConfig = 7,  // read configuration register
    WriteConfig = 8, // write configuration register
};
}

// Bits of D5 of the track-protocol frame.
namespace GFPProtocolMask {
enum : quint8 {
    MM2 = 1,
    Mfx = 2,
    DCC = 4,
};
}

// Builds the CAN frames of the CC-Schnitte-2. The program keeps one for its
// whole run; Init must run before the first frame is built. It builds frames
// only: it opens, sends and parses nothing. A builder given arguments out of
// its range returns 13 zero bytes and reports nothing.
class CANMaster13
{
public:
    virtual ~CANMaster13() = default;

    virtual void SetMyHash(qint32 hash);
    virtual qint32 GetMyHash();
    virtual void Init();
    virtual qint32 GetDeviceUID();
    virtual CS2Frame SetCVsingle(qint32 locId, qint32 cv, qint32 value);
    virtual CS2Frame GetCVsingle(qint32 locId, qint32 cv);
    virtual QString IdentifyDecoderProtocolByLocalID(qint32 locId);
    virtual CS2Frame GetCVmultiple(qint32 locId, qint32 cv, qint32 count);
    virtual CS2Frame SetCVmfxSingle(qint32 locId, qint32 cv, qint32 index, qint32 value);
    virtual void InitListBuffer();
    virtual CS2Frame Nothalt();
    virtual CS2Frame Freigabe();
    virtual CS2Frame FunktionsBefehl(qint32 locId, qint32 function, bool on);
    virtual CS2Frame GleisProtokollFreischalten(bool mm2, bool dcc, bool mfx);

    // True for the 13 zero bytes a builder returns instead of a frame; such a
    // frame is not worth sending.
    static bool IsZeroFrame(const CS2Frame &frame);
    // Loc id of a Motorola address (1..0x03FF).
    static bool IsMotorolaLocId(qint32 id) { return id >= 0x0001 && id <= 0x03FF; }
    // Loc id of a DCC address 1..0x3FFF (0xC000 + address; 0xC000 is address 0).
    static bool IsDccLocId(qint32 id) { return id >= 0xC001 && id <= 0xFFFF; }

protected:
    QByteArray pCS2HashString;
    QByteArray p13ZeroBytes;
    QString pStatusDatenBuffer;
    qint32 pDeviceUID = 0;
    QString pDeviceSWversion;
    qint32 pDeviceType = 0;
    qint32 pParsingLocoSymbolByteBefore = 0;

public:
    QString pListBuffer;
    qint32 pListCheckSum = 0;
    qint32 pListLength = 0;
};
