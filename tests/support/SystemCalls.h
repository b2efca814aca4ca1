#pragma once
// Whose a sleep inside a system call is: the program's own, or the
// machine's. The watcher (MachineLoad.h) sees the main thread asleep in a
// call, in state S or D, and asks here.
//
// A sleep is the program's own unless this table knows that the call does
// not wait by design: then the thread can only be asleep in it on a kernel
// lock, on the disk, or on a page read back in, which are the machine's. A
// call the table does not list (a new one, a rare one) is the program's own:
// a freeze is never excused because its shape is unknown. Each row of the
// table says why.

#include <QByteArray>

#include <functional>

namespace machineload {

// How a call the main thread sleeps in is counted.
enum class Call {
    None,     // not asleep (running, runnable, stopped), or not known
    Loop,     // its event loop's wait: a late wake-up there is the machine's
    Own,      // a call of its own that waits by design, or one not known not to
    OwnLock,  // a lock of its own (futex): its own unless the holder was kept from running
    NotOwn,   // a call that does not wait by design (a kernel lock, the disk), or no call (a page read in)
};

// What is known of a file descriptor a call works on.
struct Descriptor
{
    bool known = false;
    bool nonBlocking = false; // O_NONBLOCK in its flags
    bool regularFile = false; // open on a regular file
    QByteArray target;        // what it is open on (a path, "pipe:[…]", …)
};

struct CallKind
{
    Call call = Call::None;
    QByteArray name;   // e.g. "nanosleep", "write on /dev/pts/3 (non-blocking)", "system call 441 (epoll_pwait2)"
    // The call is one of those the serial port's opening does on its lock
    // file and the files the lock file names (open, read, write, sync,
    // unlink).
    bool lockFileWork = false;
    // What the descriptor it works on is open on, when it names one and
    // that is known (to tell whether another thread works on the same
    // file).
    QByteArray target;
    bool regularFile = false; // that descriptor is open on a regular file
};

// How the call in a /proc/<pid>/task/<tid>/syscall ("<nr> <args…> <sp>
// <pc>", "-1 <sp> <pc>" outside any call, "running") is counted when the
// thread sleeps in it in `state` ('S' or 'D'). `loopWait`: the test marked
// the thread as in its event loop's wait. `fd` tells about a descriptor the
// call names.
CallKind callOf(const QByteArray &syscall, char state, bool loopWait, const std::function<Descriptor(int fd)> &fd);

// A system call's name as the system headers know it ("epoll_pwait2"), or
// empty.
QByteArray systemCallName(long nr);

} // namespace machineload
