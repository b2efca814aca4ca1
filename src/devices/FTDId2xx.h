#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

// One entry of the USB device list: the attached FTDI adapter with list
// index i, as the D2XX library reports it.
struct D2xxDeviceInfo
{
    // The detail query for this device failed: only `error` is meaningful.
    bool hasError = false;
    qint32 error = 0; // the D2XX status of that query
    bool open = false; // the library reports the device as opened (flags bit 0)
    quint32 type = 0;
    quint32 id = 0;
    quint32 location = 0;
    QString serial; // up to 16 bytes, Latin-1
    QString description; // up to 64 bytes, Latin-1
    quintptr handle = 0; // the handle the library reports for the device
};

// The program's way to an FTDI USB serial adapter: FTDI's D2XX library,
// loaded at run time from a file, so the program starts and runs without it.
// Each library function is looked up by name at every call; the library is
// loaded once and never unloaded.
//
// The object holds the handle of one device. Every library call records its
// outcome: a status other than 0 sets Error and ErrorCode (the status) and
// ErrorText; a status of 0 clears Error and leaves ErrorCode and ErrorText
// describing the last failure. A missing library file or function counts as
// a call that failed with kFunctionMissing and had no effect; it never throws.
// The device-list methods (GetDeviceList and the three port queries) stay
// silent about a missing library or function and just list nothing.
//
// Widget-free: it shows nothing itself; callers show ErrorText().
class FTDId2xx
{
public:
    // ErrorCode of a call whose library file or function is missing.
    static constexpr qint32 kFunctionMissing = -1;
    // ErrorCode of a write the adapter took only part of (status 0).
    static constexpr qint32 kShortWrite = -2;

    explicit FTDId2xx(const QString &libraryPath = QStringLiteral("/usr/local/lib/libftd2xx.so"));
    // Runs Destructor: closes the device if a handle is held.
    virtual ~FTDId2xx();

    FTDId2xx(const FTDId2xx &) = delete;
    FTDId2xx &operator=(const FTDId2xx &) = delete;

    // Opens the device with this list index and resets it. While a device
    // opened by index is open and the last call succeeded, only resets it.
    virtual bool Open(qint32 index);
    // Closes the held device (FT_Close once per handle; nothing when none is
    // held) and forgets it.
    virtual void Close();
    // True only when the byte was written.
    virtual bool WriteByte(quint8 byte);
    // The byte read, 0 on failure; a read that brings no byte records nothing.
    virtual quint8 ReadByte();
    virtual void BitbangEnable(quint8 pinMask, bool synchronous);
    virtual void BitbangDisable();
    // Closes the device if a handle is held; what the destructor runs.
    virtual void Destructor();
    // The count of bytes the adapter took (0 on failure). A count below the
    // block's size is a failure too: Error, kShortWrite.
    virtual quint32 Write(const QByteArray &block);
    // Up to count bytes from the receive queue; empty when none wait;
    // nullopt when the read failed.
    virtual std::optional<QByteArray> Read(qint32 count);
    virtual void Purge(bool receive, bool transmit);
    // The attached devices in the library's order, listed afresh.
    virtual QList<D2xxDeviceInfo> GetDeviceList();
    // Opens the device with this serial number and resets it. When it is the
    // device held and the last call succeeded, only resets it. Any other held
    // device (or this one after a failed call) is closed first.
    virtual bool OpenBySerNum(const QString &serialNumber);
    virtual quint8 ReadBitMode();
    // Number of attached devices; 0 without the library.
    virtual qint32 D2xxPortCount();
    // "D2XX: <serial>  <description>" of device index; "" when the library
    // is missing, the listing fails, the index is not in the fresh list or
    // its entry holds only an error.
    virtual QString D2xxPortName(qint32 index);
    virtual void SetBaudRate(qint32 baud);
    // A device is open under this serial number ("" for one opened by index)
    // and the last library call succeeded.
    virtual bool IsOpen(const QString &serialNumber);
    // The serial number of device index; "" as for D2xxPortName.
    virtual QString D2xxPortSerNum(qint32 index);
    // Takes the line-settings rows (data bits 0-3 for 5-8, stop bits 0, 1, 2
    // for 1, 1.5, 2, parity 0 none, 1 odd, 2 even) or D2XX codes.
    virtual void SetDataCharacteristics(qint32 dataBits, qint32 stopBits, qint32 parity);
    virtual void SetBreak();
    virtual void ClearBreak();
    virtual bool ClearToSend();
    virtual bool DataSetReady();
    virtual bool DataCarrierDetect();
    virtual bool RingIndicator();
    virtual void SetFlowControl(bool cts, bool dtr);
    // The library file is there.
    virtual bool IsLibraryPresent();

    // Read and write timeouts of the held device, in ms; false when they are
    // not set. A library without FT_SetTimeouts is the one missing function
    // that records nothing (Error and ErrorText keep their values): the
    // caller says what is missing, and an adapter whose calls cannot be
    // bounded is not used (a write could block for good while CTS is low).
    virtual bool SetTimeouts(quint32 readMs, quint32 writeMs);

    // Bytes waiting in the receive / transmit queue (whatever the status).
    quint32 AmountInRxQueue();
    quint32 AmountInTxQueue();
    // The library's USB vendor / product id pair.
    quint32 VID();
    quint32 PID();
    void SetVID(quint32 vid);
    void SetPID(quint32 pid);

    // A device was opened and reset without error and is still held.
    bool IsDeviceOpen() const;
    // Words for the last failure (kept, like ErrorCode, after successes).
    QString ErrorText() const;
    QString LibraryPath() const;

private:
    // Records a call's status (the status rule above).
    void Record(quint32 status, const char *function);
    // Records a call that could not be made: the file or function is missing.
    void RecordMissing(const char *function);
    void RecordShortWrite(quint32 taken, quint32 wanted);
    template <typename Fn, typename... Args>
    bool Call(const char *name, Args... args);
    bool OpenDevice(bool bySerialNumber, qint32 index, const QString &serialNumber);
    std::optional<quint32> ModemStatus();
    // The device list, with the guards the port queries share; nullopt when
    // one fails.
    std::optional<QList<D2xxDeviceInfo>> PortList();

    void *ftHandle = nullptr;

public:
    bool Error = false;
    qint32 ErrorCode = 0;
    qint32 Baud = 0;

private:
    bool pMeIsAlreadyOpen = false;
    QString pMeIsAlreadySerNum;

public:
    qint32 Parity = 0;
    qint32 StopBits = 0;
    qint32 DataBits = 0;
    bool UsingCTS = false;
    bool UsingDTR = false;
    bool UsingXON = false;

private:
    const QString mLibraryPath;
    QString mErrorText;
};
