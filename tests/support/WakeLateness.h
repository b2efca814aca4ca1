#pragma once
// How late this machine wakes a sleeping thread while a real-time test runs.
// A thread beside the test sleeps one tick at a time and records how much
// later than asked each wake-up comes. On a busy machine the program's own
// waits, and the thread that stamps what arrives on the line, wake late by
// as much for the same reason; the upper bounds of a real-time test allow
// for what was measured here, so that a quiet machine keeps them tight and a
// busy one does not fail a correct program.
//
// Needs no Qt; the times are those of framework::MonotonicNanoseconds().
#include <QtGlobal>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

class WakeLateness
{
public:
    // Starts measuring.
    WakeLateness();
    // Stops measuring.
    ~WakeLateness();
    WakeLateness(const WakeLateness &) = delete;
    WakeLateness &operator=(const WakeLateness &) = delete;

    // The latest wake-up so far, in ticks (1/60 s).
    double worstTicks() const;
    // Wake-ups measured so far.
    int wakeUps() const;

private:
    void run();

    std::atomic<qint64> m_worstNs {0};
    std::atomic<int> m_wakeUps {0};
    std::mutex m_mutex;
    std::condition_variable m_stopped;
    bool m_stop = false;
    std::thread m_thread;
};
