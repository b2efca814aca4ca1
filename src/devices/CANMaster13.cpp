/*
 * Builds 13-byte CS2 CAN frames from a stored two-byte hash and command data, without sending
 * them. Each builder assembles its data with the high-byte-first helpers and hands it to Frame,
 * which lays out the identifier, hash, DLC and padding. A builder refuses bad arguments by
 * returning p13ZeroBytes. SetMyHash and GetMyHash keep the hash as the two bytes that every frame
 * copies.
 */
#include "devices/CANMaster13.h"

namespace {

constexpr qsizetype kFrameSize = 13;
constexpr qint32 kDefaultHash = 0x0300;

// Low 8 bits of a number that goes into one byte of a frame.
char Byte(qint32 n)
{
    return static_cast<char>(n & 0xFF);
}

// A number of 0 or more as four bytes, high byte first.
void AppendInt32(QByteArray &bytes, qint32 n)
{
    const quint32 u = static_cast<quint32>(n);
    bytes.append(static_cast<char>((u >> 24) & 0xFF));
    bytes.append(static_cast<char>((u >> 16) & 0xFF));
    bytes.append(static_cast<char>((u >> 8) & 0xFF));
    bytes.append(static_cast<char>(u & 0xFF));
}

// A register word as two bytes, high byte first.
void AppendWord(QByteArray &bytes, qint32 word)
{
    // This is exact for 0 to 65535, for example 0x0805 gives 08 05; a larger word loses its upper
    // bits.
    bytes.append(Byte((word / 256) % 256));
    bytes.append(Byte(word % 256));
}

// Identifier (priority 0, response bit 0), hash, DLC and data, padded with
// zero bytes to the full frame.
CS2Frame Frame(quint8 command, const QByteArray &hash, const QByteArray &data)
{
    CS2Frame frame;
    frame.reserve(kFrameSize);
    frame.append('\0');
    // The command is shifted left once so the response bit is 0; WriteConfig 8 gives 0x10.
    frame.append(static_cast<char>(command << 1));
    // A hash that is not exactly two bytes, as before Init or SetMyHash, goes out as two zeros.
    frame.append(hash.size() == 2 ? hash : QByteArray(2, '\0'));
    // Every builder passes 5 to 8 data bytes, so the frame never exceeds 13 bytes and the padding
    // count below is never negative.
    frame.append(static_cast<char>(data.size()));
    frame.append(data);
    frame.append(kFrameSize - frame.size(), '\0');
    return frame;
}

// Register word of the plain register commands: index 0, register number
// ((cv - 1) mod 1024) + 1 with a truncating remainder, so 1..1024 stay as they
// are, 1025 becomes 1 and 0 stays 0.
qint32 PlainRegisterWord(qint32 cv)
{
    return (cv - 1) % 1024 + 1;
}

} // namespace

void CANMaster13::SetMyHash(qint32 hash)
{
    // A negative hash is out of range like one of 0x5000 and above: both give
    // the default 0x0300.
    if (hash < 0 || hash >= 0x5000)
        hash = kDefaultHash;
    pCS2HashString = QByteArray();
    AppendWord(pCS2HashString, hash);
}

qint32 CANMaster13::GetMyHash()
{
    if (pCS2HashString.size() < 2)
        return 0;
    return static_cast<quint8>(pCS2HashString.at(0)) * 256 + static_cast<quint8>(pCS2HashString.at(1));
}

void CANMaster13::Init()
{
    pCS2HashString = QByteArray("\x03\x00", 2);
    // Until this runs p13ZeroBytes is empty, so a refusing builder would return no bytes, and
    // IsZeroFrame does not match those.
    p13ZeroBytes = QByteArray(kFrameSize, '\0');
    pStatusDatenBuffer.clear();
    pDeviceUID = 0;
    pParsingLocoSymbolByteBefore = -1;
    InitListBuffer();
}

qint32 CANMaster13::GetDeviceUID()
{
    return pDeviceUID;
}

CS2Frame CANMaster13::SetCVsingle(qint32 locId, qint32 cv, qint32 value)
{
    if (locId < 1)
        return p13ZeroBytes;
    QByteArray data;
    AppendInt32(data, locId);
    AppendWord(data, PlainRegisterWord(cv));
    // Only the low byte of the value is kept, so 300 is written as 44; with the trailing zero byte
    // the DLC is 8.
    data.append(Byte(value));
    data.append('\0');
    return Frame(CS2Command::WriteConfig, pCS2HashString, data);
}

CS2Frame CANMaster13::GetCVsingle(qint32 locId, qint32 cv)
{
    if (locId < 1)
        return p13ZeroBytes;
    QByteArray data;
    AppendInt32(data, locId);
    AppendWord(data, PlainRegisterWord(cv));
    data.append('\x01');
    return Frame(CS2Command::ReadConfig, pCS2HashString, data);
}

QString CANMaster13::IdentifyDecoderProtocolByLocalID(qint32 locId)
{
    // The ranges are tested in ascending order and the first bound that holds wins. Here 0 counts
    // as Motorola, though IsMotorolaLocId rejects it, and 0xC000 counts as DCC.
    if (locId < 0)
        return QStringLiteral("negative");
    if (locId <= 0x03FF)
        return QStringLiteral("Motorola");
    if (locId <= 0x07FF)
        return QStringLiteral("reserved");
    if (locId <= 0x0BFF)
        return QStringLiteral("SX1");
    if (locId <= 0x2BFF)
        return QStringLiteral("reserved");
    if (locId <= 0x2FFF)
        return QStringLiteral("Consist");
    if (locId <= 0x3FFF)
        return QStringLiteral("reserved");
    if (locId <= 0x7FFF)
        return QStringLiteral("MFX");
    if (locId <= 0xBFFF)
        return QStringLiteral("SX2");
    if (locId <= 0xFFFF)
        return QStringLiteral("DCC");
    return QStringLiteral("reserved");
}

CS2Frame CANMaster13::GetCVmultiple(qint32 locId, qint32 cv, qint32 count)
{
    if (locId < 1)
        return p13ZeroBytes;
    // An out-of-range count becomes 1, not the nearest bound, so a count of 300 reads one
    // register.
    if (count < 1 || count > 255)
        count = 1;
    QByteArray data;
    AppendInt32(data, locId);
    AppendWord(data, PlainRegisterWord(cv));
    data.append(Byte(count));
    return Frame(CS2Command::ReadConfig, pCS2HashString, data);
}

CS2Frame CANMaster13::SetCVmfxSingle(qint32 locId, qint32 cv, qint32 index, qint32 value)
{
    if (locId < 1 || cv < 0 || cv > 1024 || index < 0 || index > 63)
        return p13ZeroBytes;
    QByteArray data;
    AppendInt32(data, locId);
    // This word has no minus-one offset: cv 5 at index 2 gives 2053, sent as 08 05. A cv of 1024
    // wraps to 0, and the highest word, 63 x 1024 + 1023 = 65535, still fits in two bytes.
    AppendWord(data, index * 1024 + cv % 1024);
    data.append(Byte(value));
    data.append('\0');
    return Frame(CS2Command::WriteConfig, pCS2HashString, data);
}

void CANMaster13::InitListBuffer()
{
    pListLength = 0;
    pListBuffer.clear();
    pListCheckSum = 0;
}

CS2Frame CANMaster13::Nothalt()
{
    QByteArray data;
    AppendInt32(data, 0);
    data.append('\0'); // stop
    return Frame(CS2Command::System, pCS2HashString, data);
}

CS2Frame CANMaster13::Freigabe()
{
    QByteArray data;
    AppendInt32(data, 0);
    data.append('\x01'); // go
    return Frame(CS2Command::System, pCS2HashString, data);
}

CS2Frame CANMaster13::FunktionsBefehl(qint32 locId, qint32 function, bool on)
{
    if (locId < 1 || function < 0 || function > 31)
        return p13ZeroBytes;
    QByteArray data;
    AppendInt32(data, locId);
    data.append(Byte(function));
    data.append(on ? '\x01' : '\0');
    return Frame(CS2Command::Function, pCS2HashString, data);
}

CS2Frame CANMaster13::GleisProtokollFreischalten(bool mm2, bool dcc, bool mfx)
{
    // The bits follow GFPProtocolMask, not the parameter order (mm2, dcc, mfx). All three set give
    // 7, and none set gives 0.
    quint8 mask = 0;
    if (mm2)
        mask |= GFPProtocolMask::MM2;
    if (mfx)
        mask |= GFPProtocolMask::Mfx;
    if (dcc)
        mask |= GFPProtocolMask::DCC;
    QByteArray data;
    // This is pDeviceUID, which Init sets to 0.
    AppendInt32(data, GetDeviceUID());
    data.append('\x08'); // enable track protocols
    data.append(static_cast<char>(mask));
    return Frame(CS2Command::System, pCS2HashString, data);
}

bool CANMaster13::IsZeroFrame(const CS2Frame &frame)
{
    // Every built frame has a DLC of 5 or more in byte 4, so only a refusal matches.
    return frame == QByteArray(kFrameSize, '\0');
}
