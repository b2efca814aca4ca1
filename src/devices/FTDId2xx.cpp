#include "devices/FTDId2xx.h"

#include "framework/SharedLibrary.h"

#include <cstring>

// The D2XX library's C interface, as FTDI publishes it for Linux: every
// function returns a 32-bit status (0 = success), a handle is a pointer, and
// DWORD and ULONG are 32-bit unsigned words.
namespace {

using FtStatus = quint32;
using FtHandle = void *;
using FtWord = quint32;

constexpr FtWord kOpenBySerialNumber = 1;
constexpr quint16 kFlowRtsCts = 0x0100;
constexpr quint16 kFlowDtrDsr = 0x0200;
constexpr FtWord kPurgeReceive = 1;
constexpr FtWord kPurgeTransmit = 2;
constexpr quint8 kBitModeReset = 0;
constexpr quint8 kBitModeAsynchronous = 1;
constexpr quint8 kBitModeSynchronous = 4;
constexpr FtWord kModemCts = 0x10;
constexpr FtWord kModemDsr = 0x20;
constexpr FtWord kModemRi = 0x40;
constexpr FtWord kModemDcd = 0x80;
constexpr int kSerialBufferSize = 16;
constexpr int kDescriptionBufferSize = 64;

using FT_Open = FtStatus (*)(int index, FtHandle *handle);
using FT_OpenEx = FtStatus (*)(void *arg, FtWord flags, FtHandle *handle);
using FT_HandleOnly = FtStatus (*)(FtHandle handle); // FT_ResetDevice, FT_Close, FT_SetBreakOn/Off
using FT_Write = FtStatus (*)(FtHandle handle, void *bytes, FtWord size, FtWord *written);
using FT_Read = FtStatus (*)(FtHandle handle, void *buffer, FtWord size, FtWord *read);
using FT_Purge = FtStatus (*)(FtHandle handle, FtWord mask);
using FT_SetBaudRate = FtStatus (*)(FtHandle handle, FtWord baud);
using FT_SetDataCharacteristics = FtStatus (*)(FtHandle handle, quint8 wordLength, quint8 stopBits,
                                               quint8 parity);
using FT_SetFlowControl = FtStatus (*)(FtHandle handle, quint16 mode, quint8 xon, quint8 xoff);
using FT_GetWord = FtStatus (*)(FtHandle handle, FtWord *word); // FT_GetModemStatus, FT_GetQueueStatus
using FT_GetStatus = FtStatus (*)(FtHandle handle, FtWord *rx, FtWord *tx, FtWord *events);
using FT_SetBitMode = FtStatus (*)(FtHandle handle, quint8 mask, quint8 mode);
using FT_GetBitMode = FtStatus (*)(FtHandle handle, quint8 *pins);
using FT_CreateDeviceInfoList = FtStatus (*)(FtWord *count);
using FT_GetDeviceInfoDetail = FtStatus (*)(FtWord index, FtWord *flags, FtWord *type, FtWord *id,
                                            FtWord *location, void *serial, void *description,
                                            FtHandle *handle);
using FT_GetVIDPID = FtStatus (*)(FtWord *vid, FtWord *pid);
using FT_SetVIDPID = FtStatus (*)(FtWord vid, FtWord pid);
using FT_SetTimeouts = FtStatus (*)(FtHandle handle, FtWord readMs, FtWord writeMs);

// The function with this name in the library, as type Fn; nullptr when the
// file or the function is missing.
template <typename Fn>
Fn find(const QString &libraryPath, const char *name)
{
    return reinterpret_cast<Fn>(framework::LookUpFunction(libraryPath, name));
}

QString bufferText(const char *buffer, int size)
{
    int length = 0;
    while (length < size && buffer[length] != '\0')
        ++length;
    return QString::fromLatin1(buffer, length);
}

} // namespace

// Looks the function up and makes the call, recording its status, or
// records that the function is missing; true when the call was made.
template <typename Fn, typename... Args>
bool FTDId2xx::Call(const char *name, Args... args)
{
    const Fn function = find<Fn>(mLibraryPath, name);
    if (!function) {
        RecordMissing(name);
        return false;
    }
    Record(function(args...), name);
    return true;
}

FTDId2xx::FTDId2xx(const QString &libraryPath)
    : mLibraryPath(libraryPath)
{
}

FTDId2xx::~FTDId2xx()
{
    FTDId2xx::Destructor();
}

// The opening steps of Open and OpenBySerNum. There are no message boxes
// here: a missing library or function is an ordinary failure (Error,
// ErrorText), and nothing else can go wrong on the way.
bool FTDId2xx::OpenDevice(bool bySerialNumber, qint32 index, const QString &serialNumber)
{
    if (!IsLibraryPresent()) {
        // Error and ErrorCode keep their values; the words say why.
        mErrorText = QStringLiteral("The D2XX library %1 is not installed.").arg(mLibraryPath);
        return false;
    }
    const QString serial = bySerialNumber ? serialNumber : QString();
    if (!IsOpen(serial)) {
        // The library opens no device twice, and a handle must not be lost:
        // whatever is held (another device, or this one after a failed call)
        // is closed before the new open.
        if (ftHandle)
            Close();
        FtHandle handle = nullptr;
        if (bySerialNumber) {
            QByteArray text = serial.toLatin1(); // zero-terminated
            Call<FT_OpenEx>("FT_OpenEx", text.data(), kOpenBySerialNumber, &handle);
        } else {
            Call<FT_Open>("FT_Open", index, &handle);
        }
        // After a failed open the library may have left anything there.
        ftHandle = Error ? nullptr : handle;
    }
    if (!Error)
        Call<FT_HandleOnly>("FT_ResetDevice", ftHandle);
    pMeIsAlreadyOpen = !Error;
    pMeIsAlreadySerNum = serial;
    return !Error;
}

bool FTDId2xx::Open(qint32 index)
{
    return OpenDevice(false, index, QString());
}

void FTDId2xx::Close()
{
    // A handle is closed once: it is forgotten whatever the close reports.
    if (ftHandle) {
        FtHandle handle = ftHandle;
        ftHandle = nullptr;
        Call<FT_HandleOnly>("FT_Close", handle);
    }
    pMeIsAlreadyOpen = false;
    pMeIsAlreadySerNum.clear();
}

bool FTDId2xx::WriteByte(quint8 byte)
{
    FtWord written = 0;
    if (!Call<FT_Write>("FT_Write", ftHandle, &byte, 1, &written) || Error)
        return false;
    if (written < 1) {
        RecordShortWrite(written, 1);
        return false;
    }
    return true;
}

quint8 FTDId2xx::ReadByte()
{
    const char *name = "FT_Read";
    auto read = find<FT_Read>(mLibraryPath, name);
    if (!read) {
        RecordMissing(name);
        return 0;
    }
    quint8 byte = 0;
    FtWord count = 0;
    const FtStatus status = read(ftHandle, &byte, 1, &count);
    if (count < 1)
        return 0; // no byte: nothing recorded, whatever the status
    Record(status, name);
    return Error ? 0 : byte;
}

void FTDId2xx::BitbangEnable(quint8 pinMask, bool synchronous)
{
    Call<FT_SetBitMode>("FT_SetBitMode", ftHandle, pinMask, synchronous ? kBitModeSynchronous : kBitModeAsynchronous);
}

void FTDId2xx::BitbangDisable()
{
    Call<FT_SetBitMode>("FT_SetBitMode", ftHandle, 0, kBitModeReset);
}

void FTDId2xx::Destructor()
{
    if (ftHandle)
        Close();
}

quint32 FTDId2xx::Write(const QByteArray &block)
{
    const auto size = static_cast<FtWord>(block.size());
    FtWord written = 0;
    // The library takes a non-const address but only reads the bytes.
    if (!Call<FT_Write>("FT_Write", ftHandle, const_cast<char *>(block.constData()), size, &written) || Error)
        return 0;
    if (written < size)
        RecordShortWrite(written, size);
    return written;
}

std::optional<QByteArray> FTDId2xx::Read(qint32 count)
{
    QByteArray block(qMax(count, 0), '\0');
    FtWord got = 0;
    if (!Call<FT_Read>("FT_Read", ftHandle, block.data(), static_cast<FtWord>(block.size()), &got) || Error)
        return std::nullopt;
    block.truncate(static_cast<qsizetype>(qMin<FtWord>(got, static_cast<FtWord>(block.size()))));
    return block;
}

void FTDId2xx::Purge(bool receive, bool transmit)
{
    const FtWord mask = (receive ? kPurgeReceive : 0) + (transmit ? kPurgeTransmit : 0);
    Call<FT_Purge>("FT_Purge", ftHandle, mask);
}

// The listing runs in one go, without letting events in, so no handler can
// run inside it and change the state it reads. A missing library or function
// ends it silently with the entries built so far (none).
QList<D2xxDeviceInfo> FTDId2xx::GetDeviceList()
{
    QList<D2xxDeviceInfo> list;
    auto createList = find<FT_CreateDeviceInfoList>(mLibraryPath, "FT_CreateDeviceInfoList");
    if (!createList)
        return list;
    FtWord count = 0;
    Record(createList(&count), "FT_CreateDeviceInfoList");
    if (Error)
        return list;
    auto detail = find<FT_GetDeviceInfoDetail>(mLibraryPath, "FT_GetDeviceInfoDetail");
    if (!detail)
        return list;
    char serial[kSerialBufferSize];
    char description[kDescriptionBufferSize];
    for (FtWord i = 0; i < count; ++i) {
        std::memset(serial, 0, sizeof serial);
        std::memset(description, 0, sizeof description);
        FtWord flags = 0, type = 0, id = 0, location = 0;
        FtHandle handle = nullptr;
        const FtStatus status = detail(i, &flags, &type, &id, &location, serial, description, &handle);
        D2xxDeviceInfo entry;
        if (status != 0) {
            // Kept in the entry; Error and ErrorCode are left alone.
            entry.hasError = true;
            entry.error = static_cast<qint32>(status);
        } else {
            entry.open = (flags & 1) == 1;
            entry.type = type;
            entry.id = id;
            entry.location = location;
            entry.serial = bufferText(serial, kSerialBufferSize);
            entry.description = bufferText(description, kDescriptionBufferSize);
            entry.handle = reinterpret_cast<quintptr>(handle);
        }
        list.append(entry);
    }
    return list;
}

bool FTDId2xx::OpenBySerNum(const QString &serialNumber)
{
    return OpenDevice(true, 0, serialNumber);
}

quint8 FTDId2xx::ReadBitMode()
{
    quint8 pins = 0;
    if (!Call<FT_GetBitMode>("FT_GetBitMode", ftHandle, &pins))
        return 0;
    return Error ? 0 : pins;
}

std::optional<QList<D2xxDeviceInfo>> FTDId2xx::PortList()
{
    if (!IsLibraryPresent())
        return std::nullopt;
    QList<D2xxDeviceInfo> list = GetDeviceList();
    if (Error || list.isEmpty())
        return std::nullopt;
    return list;
}

qint32 FTDId2xx::D2xxPortCount()
{
    const auto list = PortList();
    return list ? static_cast<qint32>(list->size()) : 0;
}

QString FTDId2xx::D2xxPortName(qint32 index)
{
    const auto list = PortList();
    // A device may have gone since the caller counted them.
    if (!list || index < 0 || index >= list->size() || list->at(index).hasError)
        return QString();
    const D2xxDeviceInfo &entry = list->at(index);
    return QStringLiteral("D2XX: ") + entry.serial + QStringLiteral("  ") + entry.description;
}

void FTDId2xx::SetBaudRate(qint32 baud)
{
    Call<FT_SetBaudRate>("FT_SetBaudRate", ftHandle, static_cast<FtWord>(baud));
    Baud = Error ? 0 : baud;
}

bool FTDId2xx::IsOpen(const QString &serialNumber)
{
    return pMeIsAlreadyOpen && pMeIsAlreadySerNum == serialNumber && !Error;
}

QString FTDId2xx::D2xxPortSerNum(qint32 index)
{
    const auto list = PortList();
    if (!list || index < 0 || index >= list->size() || list->at(index).hasError)
        return QString();
    return list->at(index).serial;
}

void FTDId2xx::SetDataCharacteristics(qint32 dataBits, qint32 stopBits, qint32 parity)
{
    // Rows 0-2 (5, 6, 7 bits) and the code 7 give seven-bit words; the
    // library knows no five- or six-bit words.
    const quint8 wordLength = (dataBits == 0 || dataBits == 1 || dataBits == 2 || dataBits == 7) ? 7 : 8;
    // Row 1 (1.5 bits) and row/code 2 give two stop bits (code 2).
    const quint8 stopCode = (stopBits == 1 || stopBits == 2) ? 2 : 0;
    // None, odd, even, mark, space.
    const quint8 parityCode = (parity >= 0 && parity <= 4) ? static_cast<quint8>(parity) : 0;
    Call<FT_SetDataCharacteristics>("FT_SetDataCharacteristics", ftHandle, wordLength, stopCode, parityCode);
    DataBits = wordLength;
    StopBits = stopCode;
    Parity = parityCode;
}

void FTDId2xx::SetBreak()
{
    Call<FT_HandleOnly>("FT_SetBreakOn", ftHandle);
}

void FTDId2xx::ClearBreak()
{
    Call<FT_HandleOnly>("FT_SetBreakOff", ftHandle);
}

std::optional<quint32> FTDId2xx::ModemStatus()
{
    FtWord lines = 0;
    if (!Call<FT_GetWord>("FT_GetModemStatus", ftHandle, &lines))
        return std::nullopt;
    if (Error)
        return std::nullopt;
    return lines;
}

bool FTDId2xx::ClearToSend()
{
    const auto lines = ModemStatus();
    return lines && (*lines & kModemCts) != 0;
}

bool FTDId2xx::DataSetReady()
{
    const auto lines = ModemStatus();
    return lines && (*lines & kModemDsr) != 0;
}

bool FTDId2xx::DataCarrierDetect()
{
    const auto lines = ModemStatus();
    return lines && (*lines & kModemDcd) != 0;
}

bool FTDId2xx::RingIndicator()
{
    const auto lines = ModemStatus();
    return lines && (*lines & kModemRi) != 0;
}

void FTDId2xx::SetFlowControl(bool cts, bool dtr)
{
    const quint16 mode = (cts ? kFlowRtsCts : 0) | (dtr ? kFlowDtrDsr : 0);
    Call<FT_SetFlowControl>("FT_SetFlowControl", ftHandle, mode, 0, 0);
    UsingCTS = !Error && cts;
    UsingDTR = !Error && dtr;
    UsingXON = false;
}

// The file is tested by its path in this system's own form.
bool FTDId2xx::IsLibraryPresent()
{
    return framework::LibraryFileExists(mLibraryPath);
}

bool FTDId2xx::SetTimeouts(quint32 readMs, quint32 writeMs)
{
    const char *name = "FT_SetTimeouts";
    auto setTimeouts = find<FT_SetTimeouts>(mLibraryPath, name);
    if (!setTimeouts)
        return false;
    Record(setTimeouts(ftHandle, readMs, writeMs), name);
    return !Error;
}

quint32 FTDId2xx::AmountInRxQueue()
{
    FtWord count = 0;
    if (!Call<FT_GetWord>("FT_GetQueueStatus", ftHandle, &count))
        return 0;
    return count;
}

quint32 FTDId2xx::AmountInTxQueue()
{
    FtWord rx = 0, tx = 0, events = 0;
    if (!Call<FT_GetStatus>("FT_GetStatus", ftHandle, &rx, &tx, &events))
        return 0;
    return tx;
}

quint32 FTDId2xx::VID()
{
    FtWord vid = 0, pid = 0;
    if (!Call<FT_GetVIDPID>("FT_GetVIDPID", &vid, &pid))
        return 0;
    return vid;
}

quint32 FTDId2xx::PID()
{
    FtWord vid = 0, pid = 0;
    if (!Call<FT_GetVIDPID>("FT_GetVIDPID", &vid, &pid))
        return 0;
    return pid;
}

void FTDId2xx::SetVID(quint32 vid)
{
    const quint32 pid = PID();
    Call<FT_SetVIDPID>("FT_SetVIDPID", vid, pid);
}

void FTDId2xx::SetPID(quint32 pid)
{
    const quint32 vid = VID();
    Call<FT_SetVIDPID>("FT_SetVIDPID", vid, pid);
}

bool FTDId2xx::IsDeviceOpen() const
{
    return pMeIsAlreadyOpen && ftHandle != nullptr;
}

QString FTDId2xx::ErrorText() const
{
    return mErrorText;
}

QString FTDId2xx::LibraryPath() const
{
    return mLibraryPath;
}

void FTDId2xx::Record(quint32 status, const char *function)
{
    if (status == 0) {
        Error = false;
        return;
    }
    Error = true;
    ErrorCode = static_cast<qint32>(status);
    mErrorText = QStringLiteral("The D2XX function %1 failed with status %2.")
                     .arg(QLatin1String(function))
                     .arg(status);
}

void FTDId2xx::RecordMissing(const char *function)
{
    Error = true;
    ErrorCode = kFunctionMissing;
    if (!framework::LibraryFileExists(mLibraryPath))
        mErrorText = QStringLiteral("The D2XX library %1 is not installed.").arg(mLibraryPath);
    else if (!framework::LibraryLoads(mLibraryPath))
        mErrorText = QStringLiteral("The D2XX library %1 cannot be loaded.").arg(mLibraryPath);
    else
        mErrorText = QStringLiteral("The D2XX library has no function %1.").arg(QLatin1String(function));
}

void FTDId2xx::RecordShortWrite(quint32 taken, quint32 wanted)
{
    Error = true;
    ErrorCode = kShortWrite;
    mErrorText = QStringLiteral("The adapter took %1 of %2 bytes.").arg(taken).arg(wanted);
}
