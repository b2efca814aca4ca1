/*
 * Gives the system's serial ports from one of three sources, checked in this order: a function set
 * by SetSerialPortEnumerator, the one listing started early on a worker thread, or a fresh
 * QSerialPortInfo listing.
 */
#include "links/SerialPorts.h"

#include <QSerialPortInfo>

#include <future>
#include <mutex>

namespace engine {

namespace {
std::function<QList<SerialPortInfo>()> &enumerator()
{
    static std::function<QList<SerialPortInfo>()> e;
    return e;
}

// The listing started at start-up, until the first SerialPorts() call.
std::mutex g_earlyMutex;
std::future<QList<SerialPortInfo>> g_early;

std::future<QList<SerialPortInfo>> takeEarly()
{
    std::lock_guard<std::mutex> lock(g_earlyMutex);
    // Moving out leaves g_early invalid, so only one caller ever receives the early listing.
    return std::move(g_early);
}

QList<SerialPortInfo> systemPorts()
{
    QList<SerialPortInfo> ports;
    const auto available = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : available)
        ports.append({info.portName(), info.systemLocation()});
    return ports;
}
} // namespace

QList<SerialPortInfo> SerialPorts()
{
    std::future<QList<SerialPortInfo>> early = takeEarly();
    if (enumerator())
        return enumerator()();
    // get() waits for the worker thread if it has not finished yet.
    if (early.valid())
        return early.get();
    return systemPorts();
}

void SetSerialPortEnumerator(std::function<QList<SerialPortInfo>()> e)
{
    enumerator() = std::move(e);
}

void StartSerialPortEnumeration()
{
    std::lock_guard<std::mutex> lock(g_earlyMutex);
    if (!g_early.valid())
        g_early = std::async(std::launch::async, systemPorts);
}

} // namespace engine
