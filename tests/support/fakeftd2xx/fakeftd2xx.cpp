// A stand-in for FTDI's D2XX library, for tests: the D2XX functions the
// program uses, with the library's C signatures, over a table of simulated
// adapters. See FakeFtd2xxControl.h for what it simulates and how tests
// steer it. A build with FAKE_WITHOUT_<function> defined lacks that function.

#define FAKE_FTD2XX_BUILDING
#include "FakeFtd2xxControl.h"

#include "../CentralUnitAnswers.h"

#include <sys/mman.h>
#include <time.h>

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// Gives each exported function C linkage and default visibility, so the program finds it by its
// plain D2XX name even when the rest of the library is built with hidden symbols.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

// The library's C types on Linux.
using FT_STATUS = uint32_t;
using FT_HANDLE = void *;
using DWORD = uint32_t;
using ULONG = uint32_t;
using USHORT = uint16_t;
using UCHAR = uint8_t;

namespace {

// These are the only statuses the fake produces by itself; any other number reaches a caller only
// through fake_fail, fake_fail_from or fake_set_device_status.
constexpr FT_STATUS kOk = 0;
constexpr FT_STATUS kInvalidHandle = 1;
constexpr FT_STATUS kDeviceNotFound = 2;
constexpr FT_STATUS kDeviceNotOpened = 3;
constexpr FT_STATUS kIoError = 4;
constexpr FT_STATUS kInvalidParameter = 6;

// The Flags values FT_OpenEx treats as a text key; any other value is refused with
// kInvalidParameter.
constexpr DWORD kOpenBySerialNumber = 1;
constexpr DWORD kOpenByDescription = 2;
// The buffer sizes FT_GetDeviceInfoDetail assumes the caller's serial and description buffers
// have.
constexpr int kSerialSize = 16;
constexpr int kDescriptionSize = 64;

// What a failed open leaves in the handle variable.
void *const kGarbageHandle = reinterpret_cast<void *>(uintptr_t(0xDEADBEEF00ULL));

// A monotonic clock, so answer due times and CTS scripts do not jump when the wall clock is set;
// fake_now_ns hands out the same clock so tests can compute times on it.
int64_t nowNs()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

// A piece of an answer: enters the receive queue at dueNs.
struct Pending
{
    // The exact bytes of one answer piece; they are appended to the receive queue whole once due.
    std::string bytes;
    // Monotonic time in ns from nowNs at or after which the piece may be read.
    int64_t dueNs;
};

// One step of a CTS script: from fromNs on, CTS reads as high, unless a later step in the list has
// also come due.
struct CtsStep
{
    int64_t fromNs;
    bool high;
};

// One simulated adapter. Its position in State::devices is the index the fake_* functions take;
// the D2XX calls instead index only the devices still present.
struct Device
{
    std::string serial;
    std::string description;
    // Bit 0 makes FT_Open and FT_OpenEx refuse the device with kDeviceNotOpened, as if opened
    // elsewhere; FT_GetDeviceInfoDetail reports these flags with bit 0 also set while the device
    // is open here.
    uint32_t flags = 0;
    uint32_t type = 5;
    uint32_t id = 0x04036001;
    uint32_t location = 0;
    // False after an unplug: the device drops out of every listing, and calls on its handle fail
    // with kIoError until it is replugged.
    bool present = true;
    bool open = false;
    // The handle of the current open; null when closed. Only open devices are found by handle.
    void *handle = nullptr;
    uint32_t baud = 0;
    uint8_t wordLength = 8;
    uint8_t stopBits = 0;
    uint8_t parity = 0;
    uint16_t flowMode = 0;
    uint8_t xon = 0;
    uint8_t xoff = 0;
    bool breakOn = false;
    uint8_t bitMask = 0;
    uint8_t bitMode = 0;
    // What FT_GetBitMode reports; set only by fake_set_pins, never by FT_SetBitMode.
    uint8_t pins = 0;
    uint32_t readTimeoutMs = 0;
    uint32_t writeTimeoutMs = 0;
    // Counters that survive close and replug; only fake_reset clears them.
    int opens = 0;
    int resets = 0;
    int closes = 0;
    // Bytes a read can take now; pieces still waiting in pending join it only through
    // moveDueAnswers.
    std::deque<uint8_t> rx;
    // Every byte any FT_Write accepted, in order, until fake_clear_written.
    std::string written;
    // What FT_GetStatus reports as bytes waiting to go out; set only by fake_set_tx_queue and
    // zeroed by a purge with mask bit 2.
    uint32_t txQueue = 0;

    // The CTS level when no other CTS control applies; see ctsHigh for the order in which the
    // controls are checked.
    bool cts = true;
    bool ctsLowWhileFlowOff = false;
    std::vector<CtsStep> ctsScript;
    // Number of further CTS queries that read low; each FT_GetModemStatus uses one up.
    int ctsLowQueries = 0;
    uint32_t modemBits = 0;

    // Per-function statuses for calls that concern this device, used only when no call-number
    // injection matches.
    std::map<std::string, FT_STATUS> statuses;

    // FAKE_RESPONDER_NONE answers as the 6050/6051 does: never.
    cusim::CentralUnitAnswers answers;
    // Answer pieces not yet due, in the order they were produced.
    std::deque<Pending> pending;
};

// A status forced on a function's call numbered callNumber (counted from 1), or with onwards on
// that call and every later one.
struct Injection
{
    int callNumber;
    bool onwards;
    FT_STATUS status;
};

// A device pulled out as a given call begins.
struct Unplugging
{
    // An index into State::devices, not into the present-device list.
    int index;
    std::string function;
    int callNumber;
};

// All simulated state, guarded by gMutex: every exported function, D2XX or control, takes the lock
// for its whole body.
struct State
{
    std::vector<Device> devices;
    // Calls made so far per function name; Call numbers each call from this, starting at 1.
    std::map<std::string, int> calls;
    std::vector<Unplugging> unpluggings;
    std::map<std::string, std::vector<Injection>> injections;
    // Keyed by FT_Write call number: the most bytes that call accepts.
    std::map<int, uint32_t> shortWrites;
    std::vector<FakeLogEntry> log;
    uint32_t vid = 0x0403;
    uint32_t pid = 0x6001;
    // Counts every handle given out, so newHandle keeps moving through the handle region;
    // fake_reset keeps it.
    uint64_t handlesGiven = 0;
    // Handles of opens from before a device was plugged in again: dead.
    std::vector<void *> deadHandles;
};

// One lock for all state, so tests may drive the fake from several threads.
std::mutex gMutex;

// Built on first use inside the function, so it exists before any exported call, whatever the
// order of static initialisation.
State &state()
{
    static State s;
    return s;
}

// A region that is never accessible: handles point into it. It lies above
// 4 GiB, so a handle cut to 32 bits is never a handle.
constexpr size_t kHandleSpace = size_t(1) << 20;
// Handles are this many bytes apart in the region.
constexpr uintptr_t kHandleStride = 0x40;

// Reserves the region once. The address is only a hint to mmap, so the result is checked and the
// process aborts if it came out at or below 4 GiB. PROT_NONE makes any dereference of a handle
// fault at once.
uintptr_t handleBase()
{
    static const uintptr_t base = [] {
        void *hint = reinterpret_cast<void *>(uintptr_t(0x5A5A00000000ULL));
        void *p = mmap(hint, kHandleSpace, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (p == MAP_FAILED || reinterpret_cast<uintptr_t>(p) <= 0xFFFFFFFFULL) {
            std::fprintf(stderr, "fakeftd2xx: no address space above 4 GiB for handles\n");
            std::abort();
        }
        return reinterpret_cast<uintptr_t>(p);
    }();
    return base;
}

// Gives the next handle. The slot count is 16384 (1 MiB over 0x40); the modulo skips slot 0, so n
// runs from 1 to 16383 and then wraps. The first handle is base + 0x40 + 0x8 = base + 0x48; after
// 16383 handles the count wraps and the sequence starts again at base + 0x48.
void *newHandle(State &s)
{
    // Odd low bits keep the low word non-zero; the region is 16384 handles.
    const uint64_t n = (s.handlesGiven++ % (kHandleSpace / kHandleStride - 1)) + 1;
    return reinterpret_cast<void *>(handleBase() + n * kHandleStride + 0x8);
}

// Handle in hex as it appears in log args and results; a null handle prints as 0x0.
std::string handleText(const void *handle)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%" PRIxPTR, reinterpret_cast<uintptr_t>(handle));
    return text;
}

// The attribute lets the compiler check each format string against its arguments.
std::string format(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
// printf into a 512-byte buffer: longer text comes back cut short, never overrun.
std::string format(const char *fmt, ...)
{
    char text[512];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    return text;
}

// Space-separated hex pairs for the log, e.g. "01 A2 FF"; once the text passes 400 characters it
// ends with " ..." so one long buffer cannot flood a log entry.
std::string hexBytes(const void *bytes, size_t size)
{
    std::string text;
    const auto *b = static_cast<const uint8_t *>(bytes);
    for (size_t i = 0; i < size; ++i) {
        if (text.size() > 400) {
            text += " ...";
            break;
        }
        char pair[4];
        std::snprintf(pair, sizeof pair, "%02X", b[i]);
        if (i)
            text += ' ';
        text += pair;
    }
    return text;
}

// Copies with snprintf, so the text is cut to fit and always ends in a zero byte.
void copyText(char *to, size_t size, const std::string &text)
{
    std::snprintf(to, size, "%s", text.c_str());
}

// One call in progress: counts it, logs it, and answers injected statuses.
class Call
{
public:
    // Runs first in every D2XX function, before any argument check. Unplug orders for this
    // function and call number take effect here, so the call itself already sees the device gone.
    Call(State &s, const char *function, std::string args)
        : m_state(s)
    {
        m_number = ++s.calls[function];
        for (const Unplugging &u : s.unpluggings)
            if (u.function == function && u.callNumber == m_number && u.index >= 0
                && u.index < int(s.devices.size()))
                s.devices[size_t(u.index)].present = false;
        // The entry is pushed now with status and result still zero; done fills them in through
        // the index, since the log vector may grow in between.
        FakeLogEntry entry {};
        copyText(entry.function, sizeof entry.function, function);
        copyText(entry.args, sizeof entry.args, args);
        entry.timeNs = nowNs();
        s.log.push_back(entry);
        m_entry = s.log.size() - 1;
        m_function = function;
    }

    int number() const { return m_number; }

    // An injected status for this call (by call number, then by device).
    FT_STATUS injected(const Device *device) const
    {
        auto it = m_state.injections.find(m_function);
        if (it != m_state.injections.end()) {
            for (const Injection &inj : it->second) {
                if (inj.callNumber == m_number || (inj.onwards && m_number >= inj.callNumber))
                    return inj.status;
            }
        }
        if (device) {
            auto dev = device->statuses.find(m_function);
            if (dev != device->statuses.end())
                return dev->second;
        }
        return kOk;
    }

    // Records the outcome on this call's log entry and hands the status back, so callers can write
    // "return call.done(st)". A result text is kept only for kOk.
    FT_STATUS done(FT_STATUS status, const std::string &result = std::string())
    {
        FakeLogEntry &entry = m_state.log[m_entry];
        entry.status = status;
        if (status == kOk)
            copyText(entry.result, sizeof entry.result, result);
        return status;
    }

private:
    State &m_state;
    std::string m_function;
    size_t m_entry = 0;
    int m_number = 0;
};

// A null handle never matches; a closed device's handle is reset to null, so only open devices can
// match.
Device *deviceByHandle(State &s, FT_HANDLE handle)
{
    if (!handle)
        return nullptr;
    for (Device &d : s.devices)
        if (d.open && d.handle == handle)
            return &d;
    return nullptr;
}

// Index into State::devices in fake_add_device order, unplugged devices included; out of range
// gives null.
Device *deviceByIndex(State &s, int index)
{
    if (index < 0 || index >= int(s.devices.size()))
        return nullptr;
    return &s.devices[size_t(index)];
}

// Devices still plugged in, in list order.
std::vector<Device *> listed(State &s)
{
    std::vector<Device *> list;
    for (Device &d : s.devices)
        if (d.present)
            list.push_back(&d);
    return list;
}

// The pieces that are due, in order: a piece never overtakes the one
// before it.
void moveDueAnswers(Device &d)
{
    const int64_t now = nowNs();
    while (!d.pending.empty() && d.pending.front().dueNs <= now) {
        const std::string &bytes = d.pending.front().bytes;
        d.rx.insert(d.rx.end(), bytes.begin(), bytes.end());
        d.pending.pop_front();
    }
}

// Records the bytes and feeds them to the answer simulator; each piece it returns is queued with a
// due time. delayMs counts from now, while pauseMs is a least gap after the piece before. For
// example, with now at 1000 ms and the last pending piece due at 1050 ms, a piece with delay 10
// and pause 30 is due at 1080 ms, not 1010 ms.
void takeWritten(Device &d, const uint8_t *bytes, size_t size)
{
    d.written.append(reinterpret_cast<const char *>(bytes), size);
    const int64_t now = nowNs();
    // With nothing pending, the first pause counts from time 0, so it cannot push the piece past
    // now + delay.
    int64_t previousDue = d.pending.empty() ? 0 : d.pending.back().dueNs;
    for (const cusim::AnswerPiece &piece : d.answers.take(bytes, size)) {
        int64_t due = now + int64_t(piece.delayMs) * 1000000LL;
        if (piece.pauseMs > 0 && due < previousDue + int64_t(piece.pauseMs) * 1000000LL)
            due = previousDue + int64_t(piece.pauseMs) * 1000000LL;
        d.pending.push_back({piece.bytes, due});
        previousDue = due;
    }
    // Pieces with no delay and no pause are readable at once, without waiting for the next read.
    moveDueAnswers(d);
}

// The first rule that applies wins: CTS reads low while "low while flow off" is set and flowMode
// lacks bit 0x0100; then each remaining low query is used up; otherwise the last script step in
// list order whose time has come, or cts when none has.
bool ctsHigh(Device &d)
{
    if (d.ctsLowWhileFlowOff && (d.flowMode & 0x0100) == 0)
        return false;
    if (d.ctsLowQueries > 0) {
        --d.ctsLowQueries;
        return false;
    }
    const int64_t now = nowNs();
    bool high = d.cts;
    for (const CtsStep &step : d.ctsScript)
        if (step.fromNs <= now)
            high = step.high;
    return high;
}

// A dead handle is one still held from before its device was replugged.
bool isDead(const State &s, FT_HANDLE handle)
{
    return handle && std::find(s.deadHandles.begin(), s.deadHandles.end(), handle) != s.deadHandles.end();
}

// The handle-only calls share their checks: injection, known handle,
// plugged in.
FT_STATUS checkHandle(State &s, Call &call, FT_HANDLE handle, Device **out)
{
    Device *d = deviceByHandle(s, handle);
    *out = d;
    if (FT_STATUS st = call.injected(d))
        return st;
    if (!d)
        return isDead(s, handle) ? kIoError : kInvalidHandle;
    if (!d->present)
        return kIoError;
    return kOk;
}

// Shared by FT_Open and FT_OpenEx: an injected status wins, then absent or unplugged gives
// kDeviceNotFound, then already open here or flag bit 0 gives kDeviceNotOpened. Each failure
// writes kGarbageHandle into the caller's variable, so a caller that uses it without checking the
// status is caught.
FT_STATUS openDevice(State &s, Call &call, Device *d, FT_HANDLE *handle)
{
    FT_STATUS st = call.injected(d);
    if (st == kOk) {
        if (!d || !d->present)
            st = kDeviceNotFound;
        else if (d->open || (d->flags & 1))
            st = kDeviceNotOpened;
    }
    if (st != kOk) {
        if (handle)
            *handle = kGarbageHandle;
        return call.done(st);
    }
    d->open = true;
    // Each open gets a fresh handle, so a handle from an earlier open of the same device never
    // matches again.
    d->handle = newHandle(s);
    ++d->opens;
    if (handle)
        *handle = d->handle;
    return call.done(kOk, handleText(d->handle));
}

} // namespace

// ---- The D2XX functions ---------------------------------------------------

#ifndef FAKE_WITHOUT_FT_Open
FAKE_EXPORT FT_STATUS FT_Open(int deviceNumber, FT_HANDLE *pHandle)
{
    std::lock_guard<std::mutex> lock(gMutex);
    State &s = state();
    Call call(s, "FT_Open", format("%d", deviceNumber));
    std::vector<Device *> list = listed(s);
    // deviceNumber counts present devices only; a negative or too-large number reaches openDevice
    // as null and fails with kDeviceNotFound.
    Device *d = (deviceNumber >= 0 && size_t(deviceNumber) < list.size()) ? list[size_t(deviceNumber)] : nullptr;
    return openDevice(s, call, d, pHandle);
}
#endif

#ifndef FAKE_WITHOUT_FT_OpenEx
// Only open by serial or by description is simulated; the key is copied from pArg1 as a zero-ended
// string.
FAKE_EXPORT FT_STATUS FT_OpenEx(void *pArg1, DWORD Flags, FT_HANDLE *pHandle)
{
    std::lock_guard<std::mutex> lock(gMutex);
    State &s = state();
    const bool byText = Flags == kOpenBySerialNumber || Flags == kOpenByDescription;
    const std::string key = (byText && pArg1) ? std::string(static_cast<const char *>(pArg1)) : std::string();
    Call call(s, "FT_OpenEx",
              byText ? format("%s, %u", key.c_str(), Flags)
                     : format("%" PRIuPTR ", %u", reinterpret_cast<uintptr_t>(pArg1), Flags));
    // Other flag values log and count the call but always fail: with an injected status if there
    // is one, else kInvalidParameter.
    if (!byText) {
        const FT_STATUS injected = call.injected(nullptr);
        if (pHandle)
            *pHandle = kGarbageHandle;
        return call.done(injected ? injected : kInvalidParameter);
    }
    Device *d = nullptr;
    // An exact, case-sensitive match against present devices in list order; with duplicate serials
    // or descriptions the first one wins.
    for (Device *candidate : listed(s)) {
        const std::string &field = Flags == kOpenBySerialNumber ? candidate->serial : candidate->description;
        if (field == key) {
            d = candidate;
            break;
        }
    }
    return openDevice(s, call, d, pHandle);
}
#endif

#ifndef FAKE_WITHOUT_FT_Close
// Close does not use checkHandle: unlike the other calls, it succeeds on an open handle whose
// device has been unplugged.
FAKE_EXPORT FT_STATUS FT_Close(FT_HANDLE ftHandle)
{
    std::lock_guard<std::mutex> lock(gMutex);
    State &s = state();
    Call call(s, "FT_Close", handleText(ftHandle));
    Device *d = deviceByHandle(s, ftHandle);
    // An injected failure returns before anything changes, so the device stays open and the handle
    // stays valid.
    if (FT_STATUS st = call.injected(d))
        return call.done(st);
    if (!d && isDead(s, ftHandle)) {
        // A handle from before the device came back: freed, but the close
        // reports the dead device.
        s.deadHandles.erase(std::find(s.deadHandles.begin(), s.deadHandles.end(), ftHandle));
        return call.done(kIoError);
    }
    if (!d)
        return call.done(kInvalidHandle);
    // An unplugged device's handle can still be closed.
    d->open = false;
    d->handle = nullptr;
    // Break and flow control go back to off on close; baud, data characteristics, timeouts and bit
    // mode stay as set.
    d->breakOn = false;
    d->flowMode = 0;
    ++d->closes;
    return call.done(kOk);
}
#endif

#ifndef FAKE_WITHOUT_FT_ResetDevice
FAKE_EXPORT FT_STATUS FT_ResetDevice(FT_HANDLE ftHandle)
{
    std::lock_guard<std::mutex> lock(gMutex);
    State &s = state();
    Call call(s, "FT_ResetDevice", handleText(ftHandle));
    Device *d = nullptr;
    if (FT_STATUS st = checkHandle(s, call, ftHandle, &d))
        return call.done(st);
    // Only counted: queues, line settings and answer state are left as they were.
    ++d->resets;
    return call.done(kOk);
}
#endif

#ifndef FAKE_WITHOUT_FT_Write
FAKE_EXPORT FT_STATUS FT_Write(FT_HANDLE ftHandle, void *lpBuffer, DWORD dwBytesToWrite, DWORD *lpBytesWritten)
{
    std::lock_guard<std::mutex> lock(gMutex);
    State &s = state();
    Call call(s, "FT_Write",
              handleText(ftHandle) + ", " + hexBytes(lpBuffer, lpBuffer ? dwBytesToWrite : 0) + ", "
                  + std::to_string(dwBytesToWrite));
    // Zeroed before any check, so every failure reports 0 bytes written.
    if (lpBytesWritten)
        *lpBytesWritten = 0;
    Device *d = nullptr;
    if (FT_STATUS st = checkHandle(s, call, ftHandle, &d))
        return call.done(st);
    // A null buffer accepts nothing, yet the call succeeds with 0 written.
    DWORD taken = lpBuffer ? dwBytesToWrite : 0;
    // The cap is looked up by this FT_Write call's number. For example, after fake_short_write(3,
    // 2), a third write of 5 bytes accepts 2; only those 2 reach written and the answer simulator,
    // and the caller must send the rest again.
    auto shortIt = s.shortWrites.find(call.number());
    if (shortIt != s.shortWrites.end() && shortIt->second < taken)
        taken = shortIt->second;
    takeWritten(*d, static_cast<const uint8_t *>(lpBuffer), taken);
    if (lpBytesWritten)
        *lpBytesWritten = taken;
    return call.done(kOk, std::to_string(taken));
}
#endif

#ifndef FAKE_WITHOUT_FT_Read
FAKE_EXPORT FT_STATUS FT_Read(FT_HANDLE ftHandle, void *lpBuffer, DWORD dwBytesToRead, DWORD *lpBytesReturned)
{
    std::lock_guard<std::mutex> lock(gMutex);
    State &s = state();
    Call call(s, "FT_Read", handleText(ftHandle) + ", " + std::to_string(dwBytesToRead));
    if (lpBytesReturned)
        *lpBytesReturned = 0;
    Device *d = nullptr;
    if (FT_STATUS st = checkHandle(s, call, ftHandle, &d))
        return call.done(st);
    // Answers that came due since the last call become readable before copying.
    moveDueAnswers(*d);
    // Never waits: hands over what is there, up to the size asked for.
    DWORD n = 0;
    auto *out = static_cast<uint8_t *>(lpBuffer);
    // The read timeout is not applied. A null buffer yields 0 bytes and leaves the queue
    // untouched.
    while (n < dwBytesToRead && !d->rx.empty() && out) {
        out[n++] = d->rx.front();
        d->rx.pop_front();
    }
    if (lpBytesReturned)
        *lpBytesReturned = n;
    return call.done(kOk, hexBytes(lpBuffer, n));
}
#endif

#ifndef FAKE_WITHOUT_FT_Purge
FAKE_EXPORT FT_STATUS FT_Purge(FT_HANDLE ftHandle, ULONG Mask)
{
    std::lock_guard<std::mutex> lock(gMutex);
    State &s = state();
    Call call(s, "FT_Purge", handleText(ftHandle) + ", " + std::to_string(Mask));
    Device *d = nullptr;
    if (FT_STATUS st = checkHandle(s, call, ftHandle, &d))
        return call.done(st);
    // Mask bit 1 empties the receive side, including answers already due; pieces not yet due stay
    // pending and arrive later. Bit 2 zeroes the simulated transmit count.
    if (Mask & 1) {
        moveDueAnswers(*d);
        d->rx.clear();
    }
    if (Mask & 2)
        d->txQueue = 0;
    return call.done(kOk);
}
#endif

#ifndef FAKE_WITHOUT_FT_SetBaudRate
FAKE_EXPORT FT_STATUS FT_SetBaudRate(FT_HANDLE ftHandle, ULONG BaudRate)
{
    std::lock_guard<std::mutex> lock(gMutex);
    State &s = state();
    Call call(s, "FT_SetBaudRate", handleText(ftHandle) + ", " + std::to_string(BaudRate));
    Device *d = nullptr;
    if (FT_STATUS st = checkHandle(s, call, ftHandle, &d))
        return call.done(st);
    // Stored as given, with no range check; fake_device_state reports it.
    d->baud = BaudRate;
    return call.done(kOk);
}
#endif

#ifndef FAKE_WITHOUT_FT_SetDataCharacteristics
FAKE_EXPORT FT_STATUS FT_SetDataCharacteristics(FT_HANDLE ftHandle, UCHAR WordLength, UCHAR StopBits, UCHAR Parity)
{
    std::lock_guard<std::mutex> lock(gMutex);
    State &s = state();
    Call call(s, "FT_SetDataCharacteristics",
              handleText(ftHandle) + format(", %u, %u, %u", WordLength, StopBits, Parity));
    Device *d = nullptr;
    if (FT_STATUS st = checkHandle(s, call, ftHandle, &d))
        return call.done(st);
    d->wordLength = WordLength;
    d->stopBits = StopBits;
    d->parity = Parity;
    return call.done(kOk);
}
#endif

#ifndef FAKE_WITHOUT_FT_SetFlowControl
FAKE_EXPORT FT_STATUS FT_SetFlowControl(FT_HANDLE ftHandle, USHORT FlowControl, UCHAR XonChar, UCHAR XoffChar)
{
    std::lock_guard<std::mutex> lock(gMutex);
    State &s = state();
    Call call(s, "FT_SetFlowControl",
              handleText(ftHandle) + format(", 0x%04x, %u, %u", FlowControl, XonChar, XoffChar));
    Device *d = nullptr;
    if (FT_STATUS st = checkHandle(s, call, ftHandle, &d))
        return call.done(st);
    // Bit 0x0100 of this value is what ctsHigh checks for the "low while flow off" rule; FT_Close
    // and fake_replug put it back to 0.
    d->flowMode = FlowControl;
    d->xon = XonChar;
    d->xoff = XoffChar;
    return call.done(kOk);
}
#endif

#ifndef FAKE_WITHOUT_FT_SetBreakOn
FAKE_EXPORT FT_STATUS FT_SetBreakOn(FT_HANDLE ftHandle)
{
    std::lock_guard<std::mutex> lock(gMutex);
    State &s = state();
    Call call(s, "FT_SetBreakOn", handleText(ftHandle));
    Device *d = nullptr;
    if (FT_STATUS st = checkHandle(s, call, ftHandle, &d))
        return call.done(st);
    d->breakOn = true;
    return call.done(kOk);
}
#endif

#ifndef FAKE_WITHOUT_FT_SetBreakOff
FAKE_EXPORT FT_STATUS FT_SetBreakOff(FT_HANDLE ftHandle)
{
    std::lock_guard<std::mutex> lock(gMutex);
    State &s = state();
    Call call(s, "FT_SetBreakOff", handleText(ftHandle));
    Device *d = nullptr;
    if (FT_STATUS st = checkHandle(s, call, ftHandle, &d))
        return call.done(st);
    d->breakOn = false;
    return call.done(kOk);
}
#endif

#ifndef FAKE_WITHOUT_FT_GetModemStatus
FAKE_EXPORT FT_STATUS FT_GetModemStatus(FT_HANDLE ftHandle, ULONG *lpdwModemStatus)
{
    std::lock_guard<std::mutex> lock(gMutex);
    State &s = state();
    Call call(s, "FT_GetModemStatus", handleText(ftHandle));
    if (lpdwModemStatus)
        *lpdwModemStatus = 0;
    Device *d = nullptr;
    if (FT_STATUS st = checkHandle(s, call, ftHandle, &d))
        return call.done(st);
    // Of the test-set modem bits only those under 0xE0 pass, and 0x10 is set when ctsHigh reads
    // high; every other bit is 0. Each call may use up one low query.
    const ULONG bits = (d->modemBits & 0xE0) | (ctsHigh(*d) ? 0x10 : 0);
    if (lpdwModemStatus)
        *lpdwModemStatus = bits;
    return call.done(kOk, format("0x%02x", bits));
}
#endif

#ifndef FAKE_WITHOUT_FT_GetQueueStatus
FAKE_EXPORT FT_STATUS FT_GetQueueStatus(FT_HANDLE ftHandle, DWORD *dwRxBytes)
{
    std::lock_guard<std::mutex> lock(gMutex);
    State &s = state();
    Call call(s, "FT_GetQueueStatus", handleText(ftHandle));
    if (dwRxBytes)
        *dwRxBytes = 0;
    Device *d = nullptr;
    if (FT_STATUS st = checkHandle(s, call, ftHandle, &d))
        return call.done(st);
    // Moves due answers first, so the count matches what a following FT_Read would get.
    moveDueAnswers(*d);
    const auto n = DWORD(d->rx.size());
    if (dwRxBytes)
        *dwRxBytes = n;
    return call.done(kOk, std::to_string(n));
}
#endif

#ifndef FAKE_WITHOUT_FT_GetStatus
FAKE_EXPORT FT_STATUS FT_GetStatus(FT_HANDLE ftHandle, DWORD *dwRxBytes, DWORD *dwTxBytes, DWORD *dwEventDWord)
{
    std::lock_guard<std::mutex> lock(gMutex);
    State &s = state();
    Call call(s, "FT_GetStatus", handleText(ftHandle));
    // All three outputs are zeroed first; the event word is always left at 0, even on success.
    for (DWORD *p : {dwRxBytes, dwTxBytes, dwEventDWord})
        if (p)
            *p = 0;
    Device *d = nullptr;
    if (FT_STATUS st = checkHandle(s, call, ftHandle, &d))
        return call.done(st);
    moveDueAnswers(*d);
    if (dwRxBytes)
        *dwRxBytes = DWORD(d->rx.size());
    if (dwTxBytes)
        *dwTxBytes = d->txQueue;
    return call.done(kOk, format("%u, %u, 0", unsigned(d->rx.size()), d->txQueue));
}
#endif

#ifndef FAKE_WITHOUT_FT_SetBitMode
FAKE_EXPORT FT_STATUS FT_SetBitMode(FT_HANDLE ftHandle, UCHAR ucMask, UCHAR ucEnable)
{
    std::lock_guard<std::mutex> lock(gMutex);
    State &s = state();
    Call call(s, "FT_SetBitMode", handleText(ftHandle) + format(", 0x%02x, %u", ucMask, ucEnable));
    Device *d = nullptr;
    if (FT_STATUS st = checkHandle(s, call, ftHandle, &d))
        return call.done(st);
    // Stored for fake_device_state only; FT_GetBitMode does not read these back.
    d->bitMask = ucMask;
    d->bitMode = ucEnable;
    return call.done(kOk);
}
#endif

#ifndef FAKE_WITHOUT_FT_GetBitMode
FAKE_EXPORT FT_STATUS FT_GetBitMode(FT_HANDLE ftHandle, UCHAR *pucMode)
{
    std::lock_guard<std::mutex> lock(gMutex);
    State &s = state();
    Call call(s, "FT_GetBitMode", handleText(ftHandle));
    Device *d = nullptr;
    if (FT_STATUS st = checkHandle(s, call, ftHandle, &d))
        return call.done(st);
    // Reports the simulated pins set by fake_set_pins, not the mask or mode given to
    // FT_SetBitMode.
    if (pucMode)
        *pucMode = d->pins;
    return call.done(kOk, format("0x%02x", d->pins));
}
#endif

#ifndef FAKE_WITHOUT_FT_SetTimeouts
FAKE_EXPORT FT_STATUS FT_SetTimeouts(FT_HANDLE ftHandle, ULONG ReadTimeout, ULONG WriteTimeout)
{
    std::lock_guard<std::mutex> lock(gMutex);
    State &s = state();
    Call call(s, "FT_SetTimeouts", handleText(ftHandle) + format(", %u, %u", ReadTimeout, WriteTimeout));
    Device *d = nullptr;
    if (FT_STATUS st = checkHandle(s, call, ftHandle, &d))
        return call.done(st);
    // Stored only: FT_Read and FT_Write never wait, whatever these are.
    d->readTimeoutMs = ReadTimeout;
    d->writeTimeoutMs = WriteTimeout;
    return call.done(kOk);
}
#endif

#ifndef FAKE_WITHOUT_FT_CreateDeviceInfoList
FAKE_EXPORT FT_STATUS FT_CreateDeviceInfoList(DWORD *lpdwNumDevs)
{
    std::lock_guard<std::mutex> lock(gMutex);
    State &s = state();
    Call call(s, "FT_CreateDeviceInfoList", std::string());
    if (lpdwNumDevs)
        *lpdwNumDevs = 0;
    if (FT_STATUS st = call.injected(nullptr))
        return call.done(st);
    // Counts present devices only; an unplugged device is not counted.
    const auto n = DWORD(listed(s).size());
    if (lpdwNumDevs)
        *lpdwNumDevs = n;
    return call.done(kOk, std::to_string(n));
}
#endif

#ifndef FAKE_WITHOUT_FT_GetDeviceInfoDetail
FAKE_EXPORT FT_STATUS FT_GetDeviceInfoDetail(DWORD dwIndex, DWORD *lpdwFlags, DWORD *lpdwType, DWORD *lpdwID,
                                             DWORD *lpdwLocId, void *lpSerialNumber, void *lpDescription,
                                             FT_HANDLE *pftHandle)
{
    std::lock_guard<std::mutex> lock(gMutex);
    State &s = state();
    Call call(s, "FT_GetDeviceInfoDetail", std::to_string(dwIndex));
    std::vector<Device *> list = listed(s);
    // dwIndex is a position among present devices, as for FT_Open; past the end gives
    // kDeviceNotFound unless a status is injected.
    Device *d = dwIndex < list.size() ? list[dwIndex] : nullptr;
    if (FT_STATUS st = call.injected(d))
        return call.done(st);
    if (!d)
        return call.done(kDeviceNotFound);
    // Bit 0 is added while the device is open here, on top of the flags set with fake_add_device.
    const DWORD flags = d->flags | (d->open ? 1u : 0u);
    if (lpdwFlags)
        *lpdwFlags = flags;
    if (lpdwType)
        *lpdwType = d->type;
    if (lpdwID)
        *lpdwID = d->id;
    if (lpdwLocId)
        *lpdwLocId = d->location;
    // The text and its zero byte, as far as the buffer reaches.
    auto fill = [](void *buffer, int size, const std::string &text) {
        if (!buffer)
            return;
        // Copies the text and its zero byte when they fit; otherwise exactly size bytes. For
        // example, a 20-character serial in the 16-byte buffer fills all 16 bytes.
        const size_t n = text.size() < size_t(size) ? text.size() + 1 : size_t(size);
        std::memcpy(buffer, text.c_str(), n);
    };
    fill(lpSerialNumber, kSerialSize, d->serial);
    fill(lpDescription, kDescriptionSize, d->description);
    // A closed device reports a null handle.
    if (pftHandle)
        *pftHandle = d->open ? d->handle : nullptr;
    return call.done(kOk, format("0x%x, %u, 0x%08x, 0x%x, ", flags, d->type, d->id, d->location) + d->serial
                              + ", " + d->description + ", " + handleText(d->open ? d->handle : nullptr));
}
#endif

#ifndef FAKE_WITHOUT_FT_GetVIDPID
FAKE_EXPORT FT_STATUS FT_GetVIDPID(DWORD *pdwVID, DWORD *pdwPID)
{
    std::lock_guard<std::mutex> lock(gMutex);
    State &s = state();
    Call call(s, "FT_GetVIDPID", std::string());
    // A global call: only a call-number injection can fail it, never a device status.
    if (FT_STATUS st = call.injected(nullptr))
        return call.done(st);
    if (pdwVID)
        *pdwVID = s.vid;
    if (pdwPID)
        *pdwPID = s.pid;
    return call.done(kOk, format("0x%04x, 0x%04x", s.vid, s.pid));
}
#endif

#ifndef FAKE_WITHOUT_FT_SetVIDPID
FAKE_EXPORT FT_STATUS FT_SetVIDPID(DWORD dwVID, DWORD dwPID)
{
    std::lock_guard<std::mutex> lock(gMutex);
    State &s = state();
    Call call(s, "FT_SetVIDPID", format("0x%04x, 0x%04x", dwVID, dwPID));
    if (FT_STATUS st = call.injected(nullptr))
        return call.done(st);
    // The pair is only stored and read back by FT_GetVIDPID; device listing and opening ignore it.
    s.vid = dwVID;
    s.pid = dwPID;
    return call.done(kOk);
}
#endif

// ---- The control functions --------------------------------------------------

FAKE_EXPORT void fake_reset(void)
{
    // Clears devices, counters, injections, unplug orders, short writes and the log. Dead handles
    // are cleared too, so a handle from before the reset gets kInvalidHandle, not kIoError.
    std::lock_guard<std::mutex> lock(gMutex);
    State &s = state();
    const uint64_t handlesGiven = s.handlesGiven; // old handles stay unknown
    s = State();
    // Handle numbering goes on from where it was, so handles given after a reset differ from those
    // given before, until the sequence wraps.
    s.handlesGiven = handlesGiven;
}

// Returns the new device's index for the other fake_* functions. A null serial or description is
// stored as empty text, and each device gets a different default location, 0x11 plus its index.
FAKE_EXPORT int fake_add_device(const char *serial, const char *description, uint32_t flags)
{
    std::lock_guard<std::mutex> lock(gMutex);
    State &s = state();
    Device d;
    d.serial = serial ? serial : "";
    d.description = description ? description : "";
    d.flags = flags;
    d.location = 0x11 + uint32_t(s.devices.size());
    s.devices.push_back(d);
    return int(s.devices.size()) - 1;
}

// Overrides the type, id and location words that FT_GetDeviceInfoDetail reports; an unknown index
// does nothing.
FAKE_EXPORT void fake_set_device_words(int index, uint32_t type, uint32_t id, uint32_t location)
{
    std::lock_guard<std::mutex> lock(gMutex);
    if (Device *d = deviceByIndex(state(), index)) {
        d->type = type;
        d->id = id;
        d->location = location;
    }
}

// Counts every added device, unplugged ones included, unlike FT_CreateDeviceInfoList.
FAKE_EXPORT int fake_device_count(void)
{
    std::lock_guard<std::mutex> lock(gMutex);
    return int(state().devices.size());
}

// Returns 1 and fills out, or 0 for a bad index or null out. Due answers are moved first, so
// rxQueued counts what a read could take now. Nothing is logged or counted.
FAKE_EXPORT int fake_device_state(int index, FakeDeviceState *out)
{
    std::lock_guard<std::mutex> lock(gMutex);
    Device *d = deviceByIndex(state(), index);
    if (!d || !out)
        return 0;
    moveDueAnswers(*d);
    *out = FakeDeviceState {};
    out->present = d->present;
    out->open = d->open;
    out->handle = d->handle;
    out->baud = d->baud;
    out->wordLength = d->wordLength;
    out->stopBits = d->stopBits;
    out->parity = d->parity;
    out->flowMode = d->flowMode;
    out->xon = d->xon;
    out->xoff = d->xoff;
    out->breakOn = d->breakOn;
    out->bitMask = d->bitMask;
    out->bitMode = d->bitMode;
    out->readTimeoutMs = d->readTimeoutMs;
    out->writeTimeoutMs = d->writeTimeoutMs;
    out->opens = d->opens;
    out->resets = d->resets;
    out->closes = d->closes;
    out->rxQueued = uint32_t(d->rx.size());
    return 1;
}

// The device stays open: FT_Close still succeeds on its handle, while the other handle calls get
// kIoError.
FAKE_EXPORT void fake_unplug(int index)
{
    std::lock_guard<std::mutex> lock(gMutex);
    if (Device *d = deviceByIndex(state(), index))
        d->present = false;
}

// Unplugs the device as that function's call number callNumber starts, before the call makes its
// checks. The order is kept until fake_reset; a null function is ignored.
FAKE_EXPORT void fake_unplug_at(int index, const char *function, int callNumber)
{
    std::lock_guard<std::mutex> lock(gMutex);
    if (function)
        state().unpluggings.push_back({index, function, callNumber});
}

// Does nothing for a device that is present or unknown.
FAKE_EXPORT void fake_replug(int index)
{
    std::lock_guard<std::mutex> lock(gMutex);
    State &s = state();
    Device *d = deviceByIndex(s, index);
    if (!d || d->present)
        return;
    d->present = true;
    // The device comes back as a new one: a handle still held from before
    // stays dead, and the device can be opened again.
    if (d->open)
        s.deadHandles.push_back(d->handle);
    // Line settings other than break and flow control, the counters and the written bytes stay as
    // they were.
    d->open = false;
    d->handle = nullptr;
    d->breakOn = false;
    d->flowMode = 0;
    d->rx.clear();
    d->pending.clear();
    // Partly received commands are dropped, so the next write starts a fresh command.
    d->answers.forgetPartial();
}

// Goes straight into the receive queue behind what is already there, ahead of any pending pieces
// not yet due, and is not logged.
FAKE_EXPORT void fake_push_rx(int index, const void *bytes, int size)
{
    std::lock_guard<std::mutex> lock(gMutex);
    Device *d = deviceByIndex(state(), index);
    if (!d || !bytes || size <= 0)
        return;
    const auto *b = static_cast<const uint8_t *>(bytes);
    d->rx.insert(d->rx.end(), b, b + size);
}

// Copies as much as fits, but always returns the full number of bytes written, so a test can call
// once with a null buffer to learn the size.
FAKE_EXPORT int fake_written(int index, void *buffer, int size)
{
    std::lock_guard<std::mutex> lock(gMutex);
    Device *d = deviceByIndex(state(), index);
    if (!d)
        return 0;
    if (buffer && size > 0)
        std::memcpy(buffer, d->written.data(), std::min(size_t(size), d->written.size()));
    return int(d->written.size());
}

FAKE_EXPORT void fake_clear_written(int index)
{
    std::lock_guard<std::mutex> lock(gMutex);
    if (Device *d = deviceByIndex(state(), index))
        d->written.clear();
}

// FT_Purge with mask bit 2 puts this back to 0.
FAKE_EXPORT void fake_set_tx_queue(int index, uint32_t count)
{
    std::lock_guard<std::mutex> lock(gMutex);
    if (Device *d = deviceByIndex(state(), index))
        d->txQueue = count;
}

FAKE_EXPORT void fake_set_pins(int index, uint8_t pins)
{
    std::lock_guard<std::mutex> lock(gMutex);
    if (Device *d = deviceByIndex(state(), index))
        d->pins = pins;
}

// Sets a fixed level and clears the script, the low-query counter and the "low while flow off"
// rule, so this level alone decides.
FAKE_EXPORT void fake_set_cts(int index, int high)
{
    std::lock_guard<std::mutex> lock(gMutex);
    if (Device *d = deviceByIndex(state(), index)) {
        d->cts = high != 0;
        d->ctsScript.clear();
        d->ctsLowQueries = 0;
        d->ctsLowWhileFlowOff = false;
    }
}

// Step times count in ms from this call. count 0 or a null array leaves the script empty, so CTS
// falls back to the fixed level.
FAKE_EXPORT void fake_cts_script(int index, const int *msFromNow, const int *high, int count)
{
    std::lock_guard<std::mutex> lock(gMutex);
    Device *d = deviceByIndex(state(), index);
    if (!d)
        return;
    d->ctsScript.clear();
    const int64_t now = nowNs();
    for (int i = 0; i < count && msFromNow && high; ++i)
        d->ctsScript.push_back({now + int64_t(msFromNow[i]) * 1000000LL, high[i] != 0});
}

// A negative count is taken as 0.
FAKE_EXPORT void fake_cts_low_for_queries(int index, int queries)
{
    std::lock_guard<std::mutex> lock(gMutex);
    if (Device *d = deviceByIndex(state(), index))
        d->ctsLowQueries = queries > 0 ? queries : 0;
}

FAKE_EXPORT void fake_cts_low_while_flow_off(int index, int on)
{
    std::lock_guard<std::mutex> lock(gMutex);
    if (Device *d = deviceByIndex(state(), index))
        d->ctsLowWhileFlowOff = on != 0;
}

// Stored already masked with 0xE0, the same bits FT_GetModemStatus passes on.
FAKE_EXPORT void fake_set_modem_bits(int index, uint32_t bits)
{
    std::lock_guard<std::mutex> lock(gMutex);
    if (Device *d = deviceByIndex(state(), index))
        d->modemBits = bits & 0xE0;
}

// Any kind other than the two named maps to Interface6051; a negative delay is taken as 0.
FAKE_EXPORT void fake_set_responder(int index, int kind, int delayMs)
{
    std::lock_guard<std::mutex> lock(gMutex);
    if (Device *d = deviceByIndex(state(), index)) {
        d->answers.setUnit(kind == FAKE_RESPONDER_INTELLIBOX    ? cusim::Unit::Intellibox
                           : kind == FAKE_RESPONDER_CCSCHNITTE2 ? cusim::Unit::CCSchnitte2
                                                                : cusim::Unit::Interface6051);
        d->answers.style.delayMs = delayMs > 0 ? delayMs : 0;
    }
}

// Each nonzero argument switches the matching answer style on, each zero switches it off; all four
// are set on every call.
FAKE_EXPORT void fake_set_answer_style(int index, int silent, int split, int doubled, int partial)
{
    std::lock_guard<std::mutex> lock(gMutex);
    if (Device *d = deviceByIndex(state(), index)) {
        d->answers.style.silent = silent != 0;
        d->answers.style.split = split != 0;
        d->answers.style.doubled = doubled != 0;
        d->answers.style.partial = partial != 0;
    }
}

// Null line or text is passed on as empty text.
FAKE_EXPORT void fake_set_intellibox_answer(int index, const char *line, const char *text)
{
    std::lock_guard<std::mutex> lock(gMutex);
    if (Device *d = deviceByIndex(state(), index))
        d->answers.setIntelliboxAnswer(line ? line : "", text ? text : "");
}

FAKE_EXPORT void fake_set_intellibox_default(int index, const char *text)
{
    std::lock_guard<std::mutex> lock(gMutex);
    if (Device *d = deviceByIndex(state(), index))
        d->answers.setIntelliboxDefault(text ? text : "");
}

// Adds a one-call injection. Entries are checked in the order added and the first match wins, so
// an earlier injection for the same call hides this one; entries stay until fake_reset.
FAKE_EXPORT void fake_fail(const char *function, int callNumber, uint32_t status)
{
    std::lock_guard<std::mutex> lock(gMutex);
    if (function)
        state().injections[function].push_back({callNumber, false, status});
}

// Like fake_fail, but also for every later call of the function.
FAKE_EXPORT void fake_fail_from(const char *function, int callNumber, uint32_t status)
{
    std::lock_guard<std::mutex> lock(gMutex);
    if (function)
        state().injections[function].push_back({callNumber, true, status});
}

// kOk removes the status for this function, so calls on the device behave normally again.
FAKE_EXPORT void fake_set_device_status(int index, const char *function, uint32_t status)
{
    std::lock_guard<std::mutex> lock(gMutex);
    Device *d = deviceByIndex(state(), index);
    if (!d || !function)
        return;
    if (status == kOk)
        d->statuses.erase(function);
    else
        d->statuses[function] = status;
}

// Counts calls since the last fake_reset; fake_log_clear does not reset it. A null or never-called
// function gives 0.
FAKE_EXPORT int fake_call_count(const char *function)
{
    std::lock_guard<std::mutex> lock(gMutex);
    State &s = state();
    auto it = function ? s.calls.find(function) : s.calls.end();
    return it == s.calls.end() ? 0 : it->second;
}

// Applies only to FT_Write, keyed by its call number; setting the same number again replaces the
// cap.
FAKE_EXPORT void fake_short_write(int callNumber, uint32_t accepted)
{
    std::lock_guard<std::mutex> lock(gMutex);
    state().shortWrites[callNumber] = accepted;
}

// Sets the pair as FT_SetVIDPID would, but without logging or counting a call.
FAKE_EXPORT void fake_set_vidpid(uint32_t vid, uint32_t pid)
{
    std::lock_guard<std::mutex> lock(gMutex);
    state().vid = vid;
    state().pid = pid;
}

FAKE_EXPORT void fake_get_vidpid(uint32_t *vid, uint32_t *pid)
{
    std::lock_guard<std::mutex> lock(gMutex);
    if (vid)
        *vid = state().vid;
    if (pid)
        *pid = state().pid;
}

FAKE_EXPORT int fake_log_count(void)
{
    std::lock_guard<std::mutex> lock(gMutex);
    return int(state().log.size());
}

// Copies one log entry by position, oldest first; returns 0 for a bad position or null out.
FAKE_EXPORT int fake_log_entry(int i, FakeLogEntry *out)
{
    std::lock_guard<std::mutex> lock(gMutex);
    const State &s = state();
    if (i < 0 || size_t(i) >= s.log.size() || !out)
        return 0;
    *out = s.log[size_t(i)];
    return 1;
}

// Empties the log only; call numbers keep counting, so call injections by number still match later
// calls.
FAKE_EXPORT void fake_log_clear(void)
{
    std::lock_guard<std::mutex> lock(gMutex);
    state().log.clear();
}

// Reads the same clock as nowNs without touching state, so it takes no lock.
FAKE_EXPORT int64_t fake_now_ns(void)
{
    return nowNs();
}
