#include "SystemCalls.h"

#include <QList>

#include <algorithm>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>

namespace machineload {

namespace {

// How the table counts a call.
enum class Rule {
    Waits,        // waits by design (a sleep, a wait for events, a child, a signal): its own
    Lock,         // a futex: a lock of its own, or a wait on a thread of its own
    Sync,         // waits for the disk by design: its own, but for the serial port's lock file
    Transfer,     // a read or write: its own when it blocks by design (below)
    FileOrMemory, // works on files or memory: sleeps only on kernel locks and the disk (state D)
    Ioctl,        // by its request (below)
    Fcntl,        // waits only when asked to wait for a record lock
    Flock,        // waits unless asked not to (LOCK_NB)
};

struct Row
{
    long nr;
    const char *name;
    Rule rule;
    bool read = false;         // a transfer into the program
    bool lockFileWork = false; // done on the serial port's lock file as the port opens
    bool onDescriptor = false; // its first argument is a descriptor (file and memory calls)
};

// The calls the account knows. Any other is the program's own.
const Row kRows[] = {
#ifdef SYS_nanosleep
    {SYS_nanosleep, "nanosleep", Rule::Waits},
#endif
    {SYS_clock_nanosleep, "clock_nanosleep", Rule::Waits},
#ifdef SYS_poll
    {SYS_poll, "poll", Rule::Waits},
#endif
    {SYS_ppoll, "ppoll", Rule::Waits},
#ifdef SYS_select
    {SYS_select, "select", Rule::Waits},
#endif
    {SYS_pselect6, "pselect6", Rule::Waits},
#ifdef SYS_epoll_wait
    {SYS_epoll_wait, "epoll_wait", Rule::Waits},
#endif
    {SYS_epoll_pwait, "epoll_pwait", Rule::Waits},
#ifdef SYS_epoll_pwait2
    {SYS_epoll_pwait2, "epoll_pwait2", Rule::Waits},
#endif
#ifdef SYS_pause
    {SYS_pause, "pause", Rule::Waits},
#endif
    {SYS_rt_sigtimedwait, "rt_sigtimedwait", Rule::Waits},
    {SYS_rt_sigsuspend, "rt_sigsuspend", Rule::Waits},
    {SYS_wait4, "wait4", Rule::Waits},
    {SYS_waitid, "waitid", Rule::Waits},
    {SYS_restart_syscall, "restart_syscall", Rule::Waits},
    {SYS_sync, "sync", Rule::Waits},
    {SYS_futex, "futex", Rule::Lock},
    {SYS_fsync, "fsync", Rule::Sync, false, true},
    {SYS_fdatasync, "fdatasync", Rule::Sync, false, true},
    {SYS_syncfs, "syncfs", Rule::Sync},
    {SYS_sync_file_range, "sync_file_range", Rule::Sync},
    {SYS_msync, "msync", Rule::Sync},
    {SYS_read, "read", Rule::Transfer, true, true},
    {SYS_write, "write", Rule::Transfer, false, true},
    {SYS_readv, "readv", Rule::Transfer, true},
    {SYS_writev, "writev", Rule::Transfer},
    {SYS_pread64, "pread64", Rule::Transfer, true, true},
    {SYS_pwrite64, "pwrite64", Rule::Transfer, false, true},
    {SYS_recvfrom, "recvfrom", Rule::Transfer, true},
    {SYS_sendto, "sendto", Rule::Transfer},
    {SYS_recvmsg, "recvmsg", Rule::Transfer, true},
    {SYS_sendmsg, "sendmsg", Rule::Transfer},
    {SYS_ioctl, "ioctl", Rule::Ioctl},
    {SYS_fcntl, "fcntl", Rule::Fcntl},
    {SYS_flock, "flock", Rule::Flock},
    // Files and memory: these sleep on kernel locks (an inode's, the
    // address space's) and on the disk, in state D. A sleep in state S in
    // one of them waits by design (the open of a FIFO for its other end, of
    // a terminal for its carrier) and stays the program's own.
#ifdef SYS_open
    {SYS_open, "open", Rule::FileOrMemory, false, true},
#endif
    {SYS_openat, "openat", Rule::FileOrMemory, false, true},
    {SYS_close, "close", Rule::FileOrMemory, false, false, true},
#ifdef SYS_unlink
    {SYS_unlink, "unlink", Rule::FileOrMemory, false, true},
#endif
    {SYS_unlinkat, "unlinkat", Rule::FileOrMemory, false, true},
#ifdef SYS_rename
    {SYS_rename, "rename", Rule::FileOrMemory},
#endif
    {SYS_renameat2, "renameat2", Rule::FileOrMemory},
#ifdef SYS_stat
    {SYS_stat, "stat", Rule::FileOrMemory},
#endif
#ifdef SYS_lstat
    {SYS_lstat, "lstat", Rule::FileOrMemory},
#endif
    {SYS_fstat, "fstat", Rule::FileOrMemory, false, false, true},
    {SYS_newfstatat, "newfstatat", Rule::FileOrMemory},
    {SYS_statx, "statx", Rule::FileOrMemory},
#ifdef SYS_access
    {SYS_access, "access", Rule::FileOrMemory},
#endif
    {SYS_faccessat, "faccessat", Rule::FileOrMemory},
#ifdef SYS_readlink
    {SYS_readlink, "readlink", Rule::FileOrMemory},
#endif
    {SYS_readlinkat, "readlinkat", Rule::FileOrMemory},
    {SYS_getdents64, "getdents64", Rule::FileOrMemory, false, false, true},
    {SYS_lseek, "lseek", Rule::FileOrMemory, false, false, true},
    {SYS_ftruncate, "ftruncate", Rule::FileOrMemory, false, false, true},
#ifdef SYS_mkdir
    {SYS_mkdir, "mkdir", Rule::FileOrMemory},
#endif
    {SYS_mkdirat, "mkdirat", Rule::FileOrMemory},
    {SYS_mmap, "mmap", Rule::FileOrMemory},
    {SYS_munmap, "munmap", Rule::FileOrMemory},
    {SYS_mremap, "mremap", Rule::FileOrMemory},
    {SYS_mprotect, "mprotect", Rule::FileOrMemory},
    {SYS_madvise, "madvise", Rule::FileOrMemory},
    {SYS_brk, "brk", Rule::FileOrMemory},
};

// The requests on a struct termios2 (44 bytes), whose type the C library's
// headers leave incomplete: TCGETS2, TCSETS2, TCSETSW2, TCSETSF2.
constexpr qulonglong kTcgets2 = 0x802c542a;
constexpr qulonglong kTcsets2 = 0x402c542b;
constexpr qulonglong kTcsetsw2 = 0x402c542c;
constexpr qulonglong kTcsetsf2 = 0x402c542d;

// Terminal requests that wait by design: a drain (tcdrain and a break:
// TCSBRK, TCSBRKP), settings applied once the output has drained (TCSETSW,
// TCSETSF and their older and larger forms), a wait for a modem line to
// change (TIOCMIWAIT).
bool ioctlWaits(qulonglong request)
{
    static const QList<qulonglong> waits = {
        TCSBRK, TCSBRKP, TCSETSW, TCSETSF, TCSETAW, TCSETAF,
        kTcsetsw2, kTcsetsf2,
#ifdef TIOCMIWAIT
        TIOCMIWAIT,
#endif
    };
    return waits.contains(request);
}

// Requests that only read or set something, without waiting: the
// terminal's settings applied at once, its queues and modem lines, a
// break switched on or off, a descriptor's flags, a pseudo-terminal's
// number. A sleep in one is on the terminal's locks.
bool ioctlDoesNotWait(qulonglong request)
{
    static const QList<qulonglong> quick = {
        TCGETS, TCSETS, TCGETA, TCSETA, TCFLSH, TCXONC, TIOCEXCL, TIOCNXCL, TIOCOUTQ, TIOCINQ, TIOCGWINSZ,
        TIOCSWINSZ, TIOCMGET, TIOCMBIS, TIOCMBIC, TIOCMSET, TIOCSBRK, TIOCCBRK, TIOCGSERIAL, TIOCSSERIAL, FIONBIO,
        FIOCLEX, FIONCLEX, TIOCGPGRP, TIOCGETD,
        kTcgets2, kTcsets2,
#ifdef TIOCGPTN
        TIOCGPTN, TIOCSPTLCK,
#endif
#ifdef TIOCGICOUNT
        TIOCGICOUNT,
#endif
#ifdef TIOCGEXCL
        TIOCGEXCL,
#endif
    };
    return quick.contains(request);
}

// The names the system headers know (generated at configure time from
// <sys/syscall.h>).
struct Name
{
    long nr;
    const char *name;
};
const Name kNames[] = {
#include "SystemCallNames.inc"
};

} // namespace

QByteArray systemCallName(long nr)
{
    for (const Name &n : kNames)
        if (n.nr == nr)
            return n.name;
    return {};
}

CallKind callOf(const QByteArray &syscall, char state, bool loopWait, const std::function<Descriptor(int fd)> &fd)
{
    CallKind out;
    const QList<QByteArray> f = syscall.trimmed().split(' ');
    bool ok = false;
    const long nr = f.value(0).toLong(&ok);
    if (!ok)
        return out; // "running", or nothing read
    // Nothing of the program's runs between the dispatcher's "about to
    // block" and the next event it delivers.
    if (loopWait) {
        out.call = Call::Loop;
        out.name = "its event loop's wait";
        return out;
    }
    // Asleep outside any call in state D: a page read back in (or a page
    // fault's kernel lock), the machine's. In state S a fault waits by
    // design (a FUSE file's page, a userfaultfd handler): its own.
    if (nr < 0) {
        out.call = state == 'D' ? Call::NotOwn : Call::Own;
        out.name = state == 'D' ? "no call (a page read in)" : "no call (a fault that waits by design)";
        return out;
    }
    const auto arg = [&](int i) {
        bool good = false;
        const QByteArray text = f.value(i + 1);
        const qulonglong v = text.startsWith("0x") ? text.mid(2).toULongLong(&good, 16) : 0;
        return good ? v : ~0ULL;
    };
    const Row *row = std::find_if(std::begin(kRows), std::end(kRows), [&](const Row &r) { return r.nr == nr; });
    if (row == std::end(kRows)) {
        // Not known not to wait: the program's own.
        out.call = Call::Own;
        const QByteArray name = systemCallName(nr);
        out.name = "system call " + QByteArray::number(qlonglong(nr)) + (name.isEmpty() ? "" : " (" + name + ")");
        return out;
    }
    out.name = row->name;
    out.lockFileWork = row->lockFileWork;
    const auto describe = [&](int descriptor) {
        const Descriptor d = fd ? fd(descriptor) : Descriptor{};
        if (d.known) {
            out.name += " on " + (d.target.isEmpty() ? QByteArray("?") : d.target)
                + (d.nonBlocking ? " (non-blocking)" : "");
            out.target = d.target;
            out.regularFile = d.regularFile;
        }
        return d;
    };
    switch (row->rule) {
    case Rule::Waits:
        out.call = Call::Own;
        break;
    case Rule::Lock:
        out.call = Call::OwnLock;
        break;
    case Rule::Sync:
        // Its own, whatever the file is called: the sync of the port's lock
        // file as the port opens is excused by the opening (sampleOf), not
        // by a name.
        describe(int(arg(0)));
        out.call = Call::Own;
        break;
    case Rule::Transfer: {
        // A blocking read or write waits by design (a pipe, a terminal, a
        // socket, a file being written). On a non-blocking descriptor it
        // sleeps only on a kernel lock; a read of a regular file in state D
        // waits only for a page read back in (in state S, a FUSE file say,
        // it waits by design).
        const Descriptor d = describe(int(arg(0)));
        const bool quick = d.known && (d.nonBlocking || (row->read && d.regularFile && state == 'D'));
        out.call = quick ? Call::NotOwn : Call::Own;
        break;
    }
    case Rule::FileOrMemory:
        if (row->onDescriptor)
            describe(int(arg(0)));
        out.call = state == 'D' ? Call::NotOwn : Call::Own;
        break;
    case Rule::Ioctl: {
        const qulonglong request = arg(1);
        out.name += " 0x" + QByteArray::number(request, 16);
        describe(int(arg(0)));
        out.call = !ioctlWaits(request) && ioctlDoesNotWait(request) ? Call::NotOwn : Call::Own;
        break;
    }
    case Rule::Fcntl: {
        // F_SETLKW and F_OFD_SETLKW wait for a record lock by design.
        const qulonglong command = arg(1);
        out.name += command == F_SETLKW ? " F_SETLKW" : "";
#ifdef F_OFD_SETLKW
        out.name += command == F_OFD_SETLKW ? " F_OFD_SETLKW" : "";
        const bool waits = command == F_SETLKW || command == F_OFD_SETLKW;
#else
        const bool waits = command == F_SETLKW;
#endif
        out.call = waits ? Call::Own : Call::NotOwn;
        break;
    }
    case Rule::Flock: {
        const qulonglong operation = arg(1);
        describe(int(arg(0)));
        const bool nonBlocking = operation != ~0ULL && (operation & LOCK_NB) != 0;
        out.name += nonBlocking ? " (LOCK_NB)" : "";
        out.call = nonBlocking ? Call::NotOwn : Call::Own;
        break;
    }
    }
    return out;
}

} // namespace machineload
