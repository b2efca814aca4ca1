#pragma once

// The control side of the fake D2XX library (libfakeftd2xx.so and its
// variants). The fake exports the D2XX functions the program uses, with the
// library's C signatures, and simulates FTDI adapters: a device table, a
// receive queue per device, a scriptable CTS bit, failure injection, a
// responder that answers like a central unit, and a log of every D2XX call
// with its arguments and time. It never blocks and runs no threads: answers
// that are due later are moved into the receive queue when the program asks
// for the queue (FT_GetQueueStatus, FT_GetStatus, FT_Read).
//
// Tests reach the control functions by dlopen'ing the SAME file the program
// is given: the loader then hands out the same instance, so both share one
// state. FakeFtd2xx below does that.
//
// Handles are pointers above 4 GiB into a reserved, inaccessible region: a
// handle cut to 32 bits is unknown to the fake (status 1, FT_INVALID_HANDLE)
// and a handle that is dereferenced crashes. Every open gets a new handle.
//
// Statuses the fake gives by itself: 1 unknown handle, 2 no such device,
// 3 device already open (or flagged open by another program), 4 device
// unplugged, 6 open flag not supported. A failing call (injected or not) has
// no effect; its counts are 0, and a failing open writes a garbage non-null
// value into the handle variable, as nothing promises otherwise.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// One D2XX call as the fake saw it.
typedef struct FakeLogEntry
{
    char function[32];
    // The arguments in the library's order, ", "-separated. A handle is
    // written "0x" + lowercase hex digits; bytes as uppercase hex pairs
    // separated by blanks; a flow-control mode as 0x%04x, a bit mask as
    // 0x%02x, a vendor/product id as 0x%04x; other numbers in decimal.
    //   FT_Open: index                FT_OpenEx: serial, flags
    //   FT_Write: handle, bytes, size FT_Read: handle, size
    //   FT_Purge: handle, mask        FT_SetBaudRate: handle, baud
    //   FT_SetDataCharacteristics: handle, word length, stop bits, parity
    //   FT_SetFlowControl: handle, mode, xon, xoff
    //   FT_SetBitMode: handle, mask, mode
    //   FT_SetTimeouts: handle, read ms, write ms
    //   FT_GetDeviceInfoDetail: index FT_SetVIDPID: vid, pid
    //   FT_CreateDeviceInfoList, FT_GetVIDPID: (empty)
    //   every other function: handle
    // Longer byte lists are cut and end in "...".
    char args[512];
    // What the call handed back, e.g. the handle of an open, the count
    // written, the bytes read, the modem bits; empty when the call failed.
    char result[512];
    int64_t timeNs; // CLOCK_MONOTONIC at the call
    uint32_t status;
} FakeLogEntry;

// What the fake knows about one device.
typedef struct FakeDeviceState
{
    int present; // 0 after fake_unplug
    int open;
    void *handle; // of the current open; NULL while closed
    uint32_t baud;
    uint8_t wordLength;
    uint8_t stopBits;
    uint8_t parity;
    uint16_t flowMode;
    uint8_t xon;
    uint8_t xoff;
    int breakOn;
    uint8_t bitMask;
    uint8_t bitMode;
    uint32_t readTimeoutMs;
    uint32_t writeTimeoutMs;
    int opens; // successful opens, resets and closes since fake_reset
    int resets;
    int closes;
    uint32_t rxQueued; // bytes waiting for the program (due answers included)
} FakeDeviceState;

// How a device answers: as the central unit that tests/support/
// CentralUnitAnswers.h describes, the same model the pseudo-terminal
// simulator uses.
enum {
    // The 6050/6051 interface: nothing is answered.
    FAKE_RESPONDER_NONE = 0,
    // Text lines that begin with 'X' (where a command would begin) and end
    // in CR are answered with their text + "\r]"; between lines, a byte
    // below 96 other than 32 and 13 is a 6050/6051 command and is followed
    // by an address byte; other bytes stand alone.
    FAKE_RESPONDER_INTELLIBOX = 1,
    // Each 13-byte frame is answered with the same frame with bit 0 of
    // byte 1 (the response bit) set.
    FAKE_RESPONDER_CCSCHNITTE2 = 2,
};

// Forgets all devices, injections, the log, call counts and the vendor/
// product pair (back to 0x0403/0x6001). Handles of before are unknown after.
void fake_reset(void);

// Adds a device at the end of the list; returns its index. flags bit 0
// means "opened by another program": it is listed as open and cannot be
// opened. Type 5, id 0x04036001, location 0x11 + index unless set.
// A serial of 16 bytes or more fills the 16-byte buffer with no zero byte,
// a description of 64 or more the 64-byte one.
int fake_add_device(const char *serial, const char *description, uint32_t flags);
void fake_set_device_words(int index, uint32_t type, uint32_t id, uint32_t location);
int fake_device_count(void);
// 1 and fills *out when the index is a device.
int fake_device_state(int index, FakeDeviceState *out);
// The device is pulled out: no longer listed, opens give 2, calls on its
// handle give 4.
void fake_unplug(int index);
// The device is pulled out just as call number `callNumber` (1 = the first
// since fake_reset) of that function begins, so that call and every later
// one find it gone, as if it was unplugged at that very moment.
void fake_unplug_at(int index, const char *function, int callNumber);
// The device is plugged in again, as a new device: listed and openable; a
// handle still held from before stays dead (its calls give 4, and its
// FT_Close gives 4 and frees it).
void fake_replug(int index);

// Bytes for the program to read.
void fake_push_rx(int index, const void *bytes, int size);
// Everything the program wrote to the device since reset (or the last
// fake_clear_written); copies up to size bytes, returns the total count.
int fake_written(int index, void *buffer, int size);
void fake_clear_written(int index);
// The transmit count that FT_GetStatus reports (0 unless set).
void fake_set_tx_queue(int index, uint32_t count);
// The pin states that FT_GetBitMode reports.
void fake_set_pins(int index, uint8_t pins);

// CTS (0x10 of FT_GetModemStatus) is high unless scripted. This sets it for
// good and ends every script below.
void fake_set_cts(int index, int high);
// From msFromNow[k] on, CTS is high[k] (times ascending; before the first
// entry CTS keeps its value). Replaces an earlier script.
void fake_cts_script(int index, const int *msFromNow, const int *high, int count);
// The next `queries` FT_GetModemStatus calls on the device report CTS low,
// later ones follow the script or the constant value again.
void fake_cts_low_for_queries(int index, int queries);
// While on, CTS reads low whenever the device's flow control is not RTS/CTS
// (mode 0x0100), whatever else is scripted: an interface that holds CTS low
// while the program sends with CTS flow control off.
void fake_cts_low_while_flow_off(int index, int on);
// The other modem bits: 0x20 DSR, 0x40 RI, 0x80 DCD (0 unless set).
void fake_set_modem_bits(int index, uint32_t bits);

// How the device answers what the program writes; the answer enters the
// receive queue delayMs after the write that completed the line or frame.
// A line or frame half taken is forgotten; the answer style is kept.
void fake_set_responder(int index, int kind, int delayMs);
// The answer variants (each 0 or 1; all 0 after fake_reset): silent; split
// (Intellibox: an answer in two halves, 30 ms apart); doubled (CC-Schnitte-2:
// the reply frame twice in one piece); partial (CC-Schnitte-2: each reply
// frame as 6 bytes, then 30 ms later its last 7).
void fake_set_answer_style(int index, int silent, int split, int doubled, int partial);
// Intellibox: the text that answers exactly this line (without CR); the
// default ("OK" unless set) answers every other line; an empty default
// leaves those lines unanswered.
void fake_set_intellibox_answer(int index, const char *line, const char *text);
void fake_set_intellibox_default(int index, const char *text);

// The call number `callNumber` (1 = the first since fake_reset) of that
// function returns status and has no effect.
void fake_fail(const char *function, int callNumber, uint32_t status);
// That call and every later one.
void fake_fail_from(const char *function, int callNumber, uint32_t status);
// Every call of that function concerning that device (by index or by its
// handle) returns status; 0 removes the injection.
void fake_set_device_status(int index, const char *function, uint32_t status);
// Calls of the function so far.
int fake_call_count(const char *function);
// FT_Write call number `callNumber` succeeds but takes only `accepted`
// bytes (at most the size given).
void fake_short_write(int callNumber, uint32_t accepted);

void fake_set_vidpid(uint32_t vid, uint32_t pid);
void fake_get_vidpid(uint32_t *vid, uint32_t *pid);

int fake_log_count(void);
// 1 and fills *out when i is below fake_log_count().
int fake_log_entry(int i, FakeLogEntry *out);
void fake_log_clear(void);
// CLOCK_MONOTONIC now, in ns, the clock of the log.
int64_t fake_now_ns(void);

#ifdef __cplusplus
} // extern "C"
#endif

#if defined(__cplusplus) && !defined(FAKE_FTD2XX_BUILDING)

#include "framework/Ticks.h"

#include <dlfcn.h>
#include <cinttypes>
#include <cstdio>
#include <type_traits>
#include <string>
#include <vector>

// Opens the fake at `path` (the path the program's FTDId2xx is given) and
// resolves its control functions. The library stays loaded.
class FakeFtd2xx
{
public:
    struct Entry
    {
        std::string function;
        std::string args;
        std::string result;
        int64_t timeNs = 0; // on the program's clock (see onProgramClock())
        uint32_t status = 0;
    };

    explicit FakeFtd2xx(const char *path)
    {
        m_lib = dlopen(path, RTLD_NOW);
        if (!m_lib)
            return;
        bool all = true;
        auto get = [&](auto &fn, const char *name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(m_lib, name));
            all = all && fn != nullptr;
        };
        get(reset, "fake_reset");
        get(addDevice, "fake_add_device");
        get(setDeviceWords, "fake_set_device_words");
        get(deviceCount, "fake_device_count");
        get(deviceStateRaw, "fake_device_state");
        get(unplug, "fake_unplug");
        get(unplugAt, "fake_unplug_at");
        get(replug, "fake_replug");
        get(pushRxRaw, "fake_push_rx");
        get(writtenRaw, "fake_written");
        get(clearWritten, "fake_clear_written");
        get(setTxQueue, "fake_set_tx_queue");
        get(setPins, "fake_set_pins");
        get(setCts, "fake_set_cts");
        get(ctsScript, "fake_cts_script");
        get(ctsLowForQueries, "fake_cts_low_for_queries");
        get(ctsLowWhileFlowOff, "fake_cts_low_while_flow_off");
        get(setModemBits, "fake_set_modem_bits");
        get(setResponder, "fake_set_responder");
        get(setAnswerStyle, "fake_set_answer_style");
        get(setIntelliboxAnswer, "fake_set_intellibox_answer");
        get(setIntelliboxDefault, "fake_set_intellibox_default");
        get(fail, "fake_fail");
        get(failFrom, "fake_fail_from");
        get(setDeviceStatus, "fake_set_device_status");
        get(callCount, "fake_call_count");
        get(shortWrite, "fake_short_write");
        get(setVidPid, "fake_set_vidpid");
        get(getVidPid, "fake_get_vidpid");
        get(logCount, "fake_log_count");
        get(logEntryRaw, "fake_log_entry");
        get(logClear, "fake_log_clear");
        get(nowNsRaw, "fake_now_ns");
        m_ok = all;
        if (m_ok)
            m_rawMinusProgramNs = clockOffset();
    }

    // The library loaded and has every control function.
    bool ok() const { return m_ok; }

    // The control functions, as declared above.
    decltype(&fake_reset) reset = nullptr;
    decltype(&fake_add_device) addDevice = nullptr;
    decltype(&fake_set_device_words) setDeviceWords = nullptr;
    decltype(&fake_device_count) deviceCount = nullptr;
    decltype(&fake_device_state) deviceStateRaw = nullptr;
    decltype(&fake_unplug) unplug = nullptr;
    decltype(&fake_unplug_at) unplugAt = nullptr;
    decltype(&fake_replug) replug = nullptr;
    decltype(&fake_push_rx) pushRxRaw = nullptr;
    decltype(&fake_written) writtenRaw = nullptr;
    decltype(&fake_clear_written) clearWritten = nullptr;
    decltype(&fake_set_tx_queue) setTxQueue = nullptr;
    decltype(&fake_set_pins) setPins = nullptr;
    decltype(&fake_set_cts) setCts = nullptr;
    decltype(&fake_cts_script) ctsScript = nullptr;
    decltype(&fake_cts_low_for_queries) ctsLowForQueries = nullptr;
    decltype(&fake_cts_low_while_flow_off) ctsLowWhileFlowOff = nullptr;
    decltype(&fake_set_modem_bits) setModemBits = nullptr;
    decltype(&fake_set_responder) setResponder = nullptr;
    decltype(&fake_set_answer_style) setAnswerStyle = nullptr;
    decltype(&fake_set_intellibox_answer) setIntelliboxAnswer = nullptr;
    decltype(&fake_set_intellibox_default) setIntelliboxDefault = nullptr;
    decltype(&fake_fail) fail = nullptr;
    decltype(&fake_fail_from) failFrom = nullptr;
    decltype(&fake_set_device_status) setDeviceStatus = nullptr;
    decltype(&fake_call_count) callCount = nullptr;
    decltype(&fake_short_write) shortWrite = nullptr;
    decltype(&fake_set_vidpid) setVidPid = nullptr;
    decltype(&fake_get_vidpid) getVidPid = nullptr;
    decltype(&fake_log_count) logCount = nullptr;
    decltype(&fake_log_entry) logEntryRaw = nullptr;
    decltype(&fake_log_clear) logClear = nullptr;
    decltype(&fake_now_ns) nowNsRaw = nullptr; // CLOCK_MONOTONIC as it is

    // The library's clock, and below the times of its log, on the program's
    // clock (framework::MonotonicNanoseconds(), which counts from the
    // program's start), so that they compare with the program's own times.
    // Both count the same monotonic time from different origins: the
    // difference is taken once, when the library is loaded.
    int64_t onProgramClock(int64_t rawNs) const { return rawNs - m_rawMinusProgramNs; }
    int64_t nowNs() const { return onProgramClock(nowNsRaw()); }

    // The next call of the function returns status.
    void failNext(const char *function, uint32_t status) { fail(function, callCount(function) + 1, status); }
    // The device is pulled out as the next call of the function begins.
    void unplugBeforeNext(int index, const char *function) { unplugAt(index, function, callCount(function) + 1); }
    // The next FT_Write takes only `accepted` bytes.
    void shortNextWrite(uint32_t accepted) { shortWrite(callCount("FT_Write") + 1, accepted); }
    // CTS low until ms from now, then high.
    void ctsLowFor(int index, int ms)
    {
        const int times[2] = {0, ms};
        const int high[2] = {0, 1};
        ctsScript(index, times, high, 2);
    }

    void pushRx(int index, const std::string &bytes)
    {
        pushRxRaw(index, bytes.data(), static_cast<int>(bytes.size()));
    }
    std::string written(int index) const
    {
        const int n = writtenRaw(index, nullptr, 0);
        std::string bytes(static_cast<size_t>(n), '\0');
        writtenRaw(index, bytes.data(), n);
        return bytes;
    }
    FakeDeviceState state(int index) const
    {
        FakeDeviceState s {};
        deviceStateRaw(index, &s);
        return s;
    }

    std::vector<Entry> log() const
    {
        std::vector<Entry> entries;
        const int n = logCount();
        for (int i = 0; i < n; ++i) {
            FakeLogEntry raw {};
            if (!logEntryRaw(i, &raw))
                break;
            entries.push_back({raw.function, raw.args, raw.result, onProgramClock(raw.timeNs), raw.status});
        }
        return entries;
    }
    // The calls of one function, in order.
    std::vector<Entry> calls(const std::string &function) const
    {
        std::vector<Entry> found;
        for (const Entry &e : log())
            if (e.function == function)
                found.push_back(e);
        return found;
    }
    // The names of all logged calls, in order.
    std::vector<std::string> functions() const
    {
        std::vector<std::string> names;
        for (const Entry &e : log())
            names.push_back(e.function);
        return names;
    }

    // A handle as the log writes it.
    static std::string handleText(const void *handle)
    {
        char text[32];
        std::snprintf(text, sizeof text, "0x%" PRIxPTR, reinterpret_cast<uintptr_t>(handle));
        return text;
    }

private:
    // The library's clock less the program's. Read as a pair several times,
    // keeping the pair read closest together: a pair the thread was
    // preempted between would be off by as long as the preemption.
    int64_t clockOffset() const
    {
        int64_t best = 0;
        int64_t bestSpan = INT64_MAX;
        for (int i = 0; i < 16; ++i) {
            const int64_t before = framework::MonotonicNanoseconds();
            const int64_t raw = nowNsRaw();
            const int64_t after = framework::MonotonicNanoseconds();
            if (after - before < bestSpan) {
                bestSpan = after - before;
                best = raw - (before + (after - before) / 2);
            }
        }
        return best;
    }

    int64_t m_rawMinusProgramNs = 0;
    void *m_lib = nullptr;
    bool m_ok = false;
};

#endif
