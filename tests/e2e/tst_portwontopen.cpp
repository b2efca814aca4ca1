// A serial port that will not open says why: a process that dropped to an
// unprivileged user presses Set on a pseudo-terminal whose node the test
// gave an owner, group and mode, beside a program that holds the port's
// lock file or holds the port for itself (of the same user, or of root with
// no lock file, as the system's own programs do). The engine's box is read as the
// engine shows it, and nothing reaches the line. So does an adapter whose
// USB device node the user may not write (the fake D2XX library refuses
// the open as FTDI's does then).
#include "FakeHost.h"
#include "MainThreadLateness.h"
#include "RecordingLink.h"
#include "devices/FTDId2xx.h"
#include "fakeftd2xx/FakeFtd2xxControl.h"
#include "links/UsbLink.h"
#include "SequenceTables.h"
#include "engine/Programmer.h"
#include "framework/Ticks.h"
#include "links/OpenFailure.h"
#include "links/Serial1.h"
#include "units/CentralUnits.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <functional>
#include <list>
#include "TestMain.h"

namespace {

// The unprivileged user the open runs as, and the group the port is given.
constexpr uid_t kNobody = 65534;
// A user of no other test's, with no entry in the user database: the many
// descriptors of one entry's programs are not in the way of another entry
// (run beside it as nobody) whose search for a port's holder must finish.
constexpr uid_t kLoneUser = 65533;
constexpr gid_t kDialout = 20;

// A pseudo-terminal; its node (the slave) is what the port opens.
struct Line
{
    int master = -1;
    QString path;
    Line()
    {
        master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0)
            path = QString::fromLocal8Bit(::ptsname(master));
        if (!path.isEmpty())
            waitForOthersLock();
    }
    // The lock file Qt makes for this node's name.
    QString lockPath() const
    {
        return QStringLiteral("/var/lock/LCK..") + path.mid(5).replace(QLatin1Char('/'), QLatin1Char('_'));
    }
    // Another test's port of the same number may have been closed just now,
    // its lock file not yet removed (Qt closes the port first): that lock
    // would make the open fail before the cause under test. Waits for it to
    // go (the program that holds it is closing), and removes one whose
    // program has ended; at most 10 s.
    void waitForOthersLock() const
    {
        const QByteArray lock = QFile::encodeName(lockPath());
        for (int i = 0; i < 10000; ++i) {
            QFile file(QString::fromLocal8Bit(lock));
            if (!file.open(QIODevice::ReadOnly))
                return;
            bool ok = false;
            const qint64 pid = file.readLine().trimmed().toLongLong(&ok);
            if (!ok || pid <= 0 || (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)) {
                ::unlink(lock.constData());
                return;
            }
            ::usleep(1000);
        }
    }
    ~Line()
    {
        if (master >= 0)
            ::close(master);
    }
    bool give(uid_t uid, gid_t gid, mode_t mode) const
    {
        const QByteArray node = QFile::encodeName(path);
        return ::chown(node.constData(), uid, gid) == 0 && ::chmod(node.constData(), mode) == 0;
    }
    // Whether the program wrote nothing into the line (a read finds no byte:
    // EAGAIN, or EIO where no opener of the node is left).
    bool nothingWritten() const
    {
        char byte;
        return ::read(master, &byte, 1) <= 0;
    }
};

// A process forked from the test, ended and reaped when this goes.
struct Child
{
    pid_t pid = -1;
    int release = -1; // closing it lets the child end
    ~Child() { end(); }
    void end()
    {
        if (release >= 0)
            ::close(release);
        release = -1;
        if (pid > 0) {
            int status = 0;
            ::waitpid(pid, &status, 0);
        }
        pid = -1;
    }
};

// Drops this (forked) process to `uid` with only `gid` as its groups.
bool dropTo(uid_t uid, gid_t gid)
{
    const gid_t groups[1] = {gid};
    return ::setgroups(1, groups) == 0 && ::setgid(gid) == 0 && ::setuid(uid) == 0 && ::geteuid() == uid;
}

// A program named `name` that stays until released: as `uid` (after dropping
// to it, and seeable by that user as a user's own programs are), or as the
// test's user when uid is 0. With a line, it first opens the line's node and
// holds it for itself (TIOCEXCL). Nothing when it failed to start.
bool startHolder(Child &holder, const char *name, uid_t uid, const QString &holdPath)
{
    int ready[2];
    int release[2];
    if (::pipe(ready) != 0)
        return false;
    if (::pipe(release) != 0) {
        ::close(ready[0]);
        ::close(ready[1]);
        return false;
    }
    const QByteArray node = QFile::encodeName(holdPath);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ready[0]);
        ::close(release[1]);
        bool ok = uid == 0 || dropTo(uid, uid);
        ok = ok && ::prctl(PR_SET_DUMPABLE, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_NAME, name, 0, 0, 0) == 0;
        if (ok && !node.isEmpty()) {
            const int fd = ::open(node.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_EXCL);
            ok = fd >= 0 && ::ioctl(fd, TIOCEXCL) == 0;
        }
        const char answer = ok ? 'y' : 'n';
        (void)!::write(ready[1], &answer, 1);
        char byte;
        while (::read(release[0], &byte, 1) < 0 && errno == EINTR) {
        }
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    if (pid < 0) {
        ::close(ready[0]);
        ::close(release[1]);
        return false;
    }
    holder.pid = pid;
    holder.release = release[1];
    char answer = 'n';
    pollfd fd{ready[0], POLLIN, 0};
    const bool started = ::poll(&fd, 1, 30000) == 1 && ::read(ready[0], &answer, 1) == 1 && answer == 'y';
    ::close(ready[0]);
    return started;
}

// A process of `user`'s holding `count` descriptors (duplicates of one of
// /dev/null) until released, its own /proc to be seen by that user as a
// user's own programs are. Its soft limit on descriptors is raised to the
// hard one first. False when it failed to start or to hold them all.
bool startDescriptorHolder(Child &holder, int count, uid_t user)
{
    int ready[2];
    int release[2];
    if (::pipe(ready) != 0)
        return false;
    if (::pipe(release) != 0) {
        ::close(ready[0]);
        ::close(ready[1]);
        return false;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ready[0]);
        ::close(release[1]);
        rlimit limit {};
        bool ok = ::getrlimit(RLIMIT_NOFILE, &limit) == 0;
        limit.rlim_cur = limit.rlim_max;
        ok = ok && ::setrlimit(RLIMIT_NOFILE, &limit) == 0 && dropTo(user, user)
             && ::prctl(PR_SET_DUMPABLE, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_NAME, "fdholder", 0, 0, 0) == 0;
        const int first = ok ? ::open("/dev/null", O_RDONLY | O_CLOEXEC) : -1;
        for (int held = 1; ok && held < count; ++held)
            ok = ::fcntl(first, F_DUPFD_CLOEXEC, 0) >= 0;
        const char answer = ok && first >= 0 ? 'y' : 'n';
        (void)!::write(ready[1], &answer, 1);
        char byte;
        while (::read(release[0], &byte, 1) < 0 && errno == EINTR) {
        }
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    if (pid < 0) {
        ::close(ready[0]);
        ::close(release[1]);
        return false;
    }
    holder.pid = pid;
    holder.release = release[1];
    char answer = 'n';
    pollfd fd{ready[0], POLLIN, 0};
    const bool started = ::poll(&fd, 1, 30000) == 1 && ::read(ready[0], &answer, 1) == 1 && answer == 'y';
    ::close(ready[0]);
    return started;
}

// This process as `user` for the kernel's checks (its effective user and
// groups; the real ones stay root's, so it can become root again) while
// this lives, its /proc to be seen by that user as a user's program's is.
class EffectivelyUser
{
public:
    explicit EffectivelyUser(uid_t user)
    {
        m_groups.resize(size_t(std::max(::getgroups(0, nullptr), 0)));
        const gid_t one[1] = {gid_t(user)};
        m_ok = ::getgroups(int(m_groups.size()), m_groups.data()) == int(m_groups.size())
               && ::setgroups(1, one) == 0 && ::setegid(gid_t(user)) == 0 && ::seteuid(user) == 0
               && ::prctl(PR_SET_DUMPABLE, 1, 0, 0, 0) == 0;
    }
    ~EffectivelyUser()
    {
        const bool back = ::seteuid(0) == 0 && ::setegid(0) == 0
                          && ::setgroups(m_groups.size(), m_groups.data()) == 0;
        if (!back)
            qFatal("could not become root again");
    }
    bool ok() const { return m_ok; }

private:
    std::vector<gid_t> m_groups;
    bool m_ok = false;
};

// Runs `work` in a forked process dropped to nobody and returns what it
// returned; a failure to drop or a child that neither answers nor ends
// within 30 s is said in the text.
QString asNobody(const std::function<QString()> &work)
{
    int out[2];
    if (::pipe(out) != 0)
        return QStringLiteral("no pipe");
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(out[0]);
        const QByteArray text = dropTo(kNobody, kNobody) ? work().toUtf8() : QByteArray("could not drop to nobody");
        qsizetype done = 0;
        while (done < text.size()) {
            const ssize_t n = ::write(out[1], text.constData() + done, size_t(text.size() - done));
            if (n <= 0 && errno != EINTR)
                break;
            done += n > 0 ? n : 0;
        }
        ::_exit(0);
    }
    ::close(out[1]);
    if (pid < 0) {
        ::close(out[0]);
        return QStringLiteral("no child");
    }
    QByteArray text;
    bool answered = false;
    for (;;) {
        pollfd fd{out[0], POLLIN, 0};
        const int ready = ::poll(&fd, 1, 30000);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        char chunk[4096];
        const ssize_t n = ::read(out[0], chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            answered = true;
            break;
        }
        text.append(chunk, n);
    }
    ::close(out[0]);
    if (!answered)
        ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return answered ? QString::fromUtf8(text) : QStringLiteral("the child neither answered nor ended");
}

// Init Port pressed on `port` in an engine that has shown its boxes: what
// it said, and the boxes shown since (none when the port opened). Without
// the break, whose waits would need an event loop in a forked process.
QString initPortAfterwards(engine::Programmer &programmer, const fakes::FakeHost &host, const engine::PortRef &port)
{
    const qsizetype before = host.boxes.size();
    engine::LineSettings settings;
    settings.baud = 2400;
    settings.doBreak = false;
    const std::optional<bool> opened = programmer.checkPort(port, settings);
    QString seen = QStringLiteral("\n===\nInit Port on a port that opens: ")
                   + (!opened ? QStringLiteral("refused") : *opened ? QStringLiteral("working") : QStringLiteral("not working"));
    for (qsizetype i = before; i < host.boxes.size(); ++i)
        seen += QStringLiteral("\n---\n") + host.boxes.at(i);
    return seen;
}

// Set pressed for the 6021 on the line, in the engine with the real serial
// link, the window's language `language` (as App.gLanguage has it): whether
// the write went through, then every box it showed.
QString pressSet(const QString &path, const QString &root, qint32 language = 0)
{
    engine::SetSystemRoot(root);
    fakes::FakeHost host;
    host.language = language;
    engine::Serial1 serial;
    engine::Programmer programmer(host, {{engine::PortRef::Kind::Serial, &serial}}, engine::ProfileOf);
    engine::WriteRequest request;
    request.unit = engine::CentralUnit::Mrkl6021;
    request.port.kind = engine::PortRef::Kind::Serial;
    request.port.name = path.mid(5);
    request.port.path = path;
    request.port.present = true;
    request.settings.baud = 2400;
    request.regV = seqtables::k6021Register;
    request.value = seqtables::k6021Value;
    const bool wrote = programmer.writeRegister(request);
    const QString seen = (wrote ? QStringLiteral("written") : QStringLiteral("not written")) + QStringLiteral("\n---\n")
                         + host.boxes.join(QStringLiteral("\n---\n"));
    // Then Init Port on a port that opens (a pseudo-terminal of this user's
    // own), in the same engine: the refusal left nothing in the way.
    Line other;
    engine::PortRef port = request.port;
    port.name = other.path.mid(5);
    port.path = other.path;
    return seen + initPortAfterwards(programmer, host, port);
}

// Set pressed for the 6021 on the adapter FTSIM001 through the fake D2XX
// library at `library`, which refuses its open with status 3 (the device not
// opened).
QString pressSetOnAdapter(const QString &root, const QString &library)
{
    FakeFtd2xx fake(QFile::encodeName(library).constData());
    if (!fake.ok())
        return QStringLiteral("no fake D2XX library at ") + library;
    fake.reset();
    fake.addDevice("FTSIM001", "FT232R USB UART", 0);
    fake.failNext("FT_OpenEx", 3);
    engine::SetSystemRoot(root);
    fakes::FakeHost host;
    FTDId2xx driver(library);
    engine::UsbLink usb;
    usb.setDriver(&driver);
    engine::Programmer programmer(host, {{engine::PortRef::Kind::Usb, &usb}}, engine::ProfileOf);
    engine::WriteRequest request;
    request.unit = engine::CentralUnit::Mrkl6021;
    request.port.kind = engine::PortRef::Kind::Usb;
    request.port.name = QStringLiteral("D2XX: FTSIM001  FT232R USB UART");
    request.port.serialNumber = QStringLiteral("FTSIM001");
    request.port.present = true;
    request.port.index = 0;
    request.settings.baud = 2400;
    request.regV = seqtables::k6021Register;
    request.value = seqtables::k6021Value;
    const bool wrote = programmer.writeRegister(request);
    const QString written = fake.calls("FT_Write").empty() ? QString() : QStringLiteral("\nFT_Write was called");
    // The adapter's refusal was for that open only: the next opens.
    return (wrote ? QStringLiteral("written") : QStringLiteral("not written")) + QStringLiteral("\n---\n")
           + host.boxes.join(QStringLiteral("\n---\n")) + written + initPortAfterwards(programmer, host, request.port);
}

// A copy of the fake D2XX library in `folder`, made readable by every user
// (the folder too), for a child that drops to nobody: the build folder may
// lie where only its owner may enter (a checkout under /root, or in a home
// folder of mode 0700). Empty when it could not be made.
QString copyForEveryone(const QTemporaryDir &folder)
{
    const QString copy = folder.path() + QStringLiteral("/libfakeftd2xx.so");
    const auto readable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                          | QFileDevice::ReadOther;
    if (!folder.isValid() || ::chmod(QFile::encodeName(folder.path()).constData(), 0755) != 0
        || !QFile::copy(QStringLiteral(FAKE_FTD2XX_PATH), copy) || !QFile::setPermissions(copy, readable))
        return QString();
    return copy;
}

// What the engine shows for a Set that did not open the port, and then for
// Init Port on a port that opens.
QString notWritten(const QString &box)
{
    return QStringLiteral("not written\n---\n") + box + QStringLiteral("\n===\nInit Port on a port that opens: working");
}

// The user and group files the reader finds, under a root whose other
// folders are the system's own.
struct SystemWithFiles
{
    QTemporaryDir dir{QStringLiteral("/dev/shm/kestrow-portwontopen-XXXXXX")};
    bool make(const QByteArray &group)
    {
        const QString root = dir.path();
        if (!dir.isValid() || ::chmod(QFile::encodeName(root).constData(), 0755) != 0 || !QDir(root).mkdir(QStringLiteral("etc")))
            return false;
        for (const char *folder : {"dev", "proc", "var", "sys"}) {
            if (!QFile::link(QStringLiteral("/") + QLatin1String(folder), root + QLatin1Char('/') + QLatin1String(folder)))
                return false;
        }
        QFile passwd(root + QStringLiteral("/etc/passwd"));
        QFile groups(root + QStringLiteral("/etc/group"));
        return passwd.open(QIODevice::WriteOnly)
               && passwd.write("root:x:0:0:root:/root:/bin/bash\nnobody:x:65534:65534:nobody:/nonexistent:/usr/sbin/nologin\n") > 0
               && groups.open(QIODevice::WriteOnly) && groups.write("root:x:0:\n" + group + "\nnogroup:x:65534:\n") > 0;
    }
};

// Qt makes the port's lock file in /var/lock; an unprivileged user can only
// where the folder lets everybody make files.
bool lockFolderOpenToAll()
{
    struct stat st {};
    return ::stat("/var/lock", &st) == 0 && (st.st_mode & 0003) == 0003;
}

} // namespace

class TestPortWontOpen : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void permissionDenied_data();
    void permissionDenied();
    void lockFile_data();
    void lockFile();
    void heldExclusively_data();
    void heldExclusively();
    void adapterNodeNotWritable_data();
    void adapterNodeNotWritable();
    void manyDescriptorsBesideABusyPort();
};

// Qt makes the port's lock file before it opens a serial port.
#define SKIP_WITHOUT_LOCK_FOLDER()                                                                                \
    if (!lockFolderOpenToAll())                                                                                   \
    QSKIP("/var/lock does not let every user make a file: Qt cannot make the port's lock file as nobody here")

void TestPortWontOpen::init()
{
    if (::geteuid() != 0)
        QSKIP("the suite does not run as root here: the open runs as another user, and only root can become one");
    // These entries are about what the box says: the search for a busy
    // port's holder does not run out of time (a busy machine would cut it
    // short, and a search cut short rightly names nobody). Its budget is
    // held on the real clock by manyDescriptorsBesideABusyPort.
    engine::SetDiagnosisClock([] { return qint64(0); });
}

void TestPortWontOpen::cleanup()
{
    engine::SetDiagnosisClock({});
}

void TestPortWontOpen::permissionDenied_data()
{
    QTest::addColumn<uint>("gid"); // the node's group
    QTest::addColumn<uint>("mode");
    QTest::addColumn<QByteArray>("group");
    QTest::addColumn<QString>("cause"); // %1: the port's node

    QTest::newRow("not in the port's group")
        << 20u << 0660u << QByteArray("dialout:x:20:")
        << QStringLiteral("Only members of the group dialout may use %1, and nobody is not one of them. Add "
                          "nobody to the group with\n\n    sudo usermod -aG dialout nobody\n\nthen log out "
                          "and back in.");
    QTest::newRow("in the group since logging in")
        << 20u << 0660u << QByteArray("dialout:x:20:anna,nobody")
        << QStringLiteral("Only members of the group dialout may use %1. nobody was added to it after logging "
                          "in, and Kestrow still runs without it: log out and back in (or restart the computer).");
    QTest::newRow("only its owner")
        << 20u << 0600u << QByteArray("dialout:x:20:nobody")
        << QStringLiteral("Only the user root may use %1: no group may. Who may use a port is decided by the "
                          "system's udev rules.");
    QTest::newRow("a group the files do not know")
        << 20u << 0660u << QByteArray("users:x:100:nobody") << QString();
    // A hand-made rule with a mode and no group: joining root is no advice.
    QTest::newRow("root's group")
        << 0u << 0660u << QByteArray("dialout:x:20:")
        << QStringLiteral("Only the user root and members of the group root may use %1. Joining root is not the "
                          "way: who may use a port is decided by the system's udev rules.");
}

void TestPortWontOpen::permissionDenied()
{
    SKIP_WITHOUT_LOCK_FOLDER();
    QFETCH(uint, gid);
    QFETCH(uint, mode);
    QFETCH(QByteArray, group);
    QFETCH(QString, cause);

    Line line;
    QVERIFY2(!line.path.isEmpty(), "no pseudo-terminal");
    QVERIFY(line.give(0, gid_t(gid), mode));
    SystemWithFiles system;
    QVERIFY2(system.make(group), "no root folder under /dev/shm");

    const QString path = line.path;
    const QString root = system.dir.path();
    QString box = QStringLiteral("Could not open %1\n\nThe port %2 could not be opened: Permission denied.")
                      .arg(path.mid(5), path);
    if (!cause.isEmpty())
        box += QStringLiteral("\n\n") + cause.arg(path);
    const QString shown = asNobody([&] { return pressSet(path, root); });
    QCOMPARE(shown, notWritten(box));
    QVERIFY2(gid != 0 || !shown.contains(QLatin1String("usermod")), "usermod advised for root's group");
    QVERIFY2(line.nothingWritten(), "a byte reached the line");
}

void TestPortWontOpen::lockFile_data()
{
    QTest::addColumn<bool>("alive");
    QTest::addColumn<QString>("cause"); // %1: the holder's process id

    QTest::newRow("of a running ModemManager")
        << true
        << QStringLiteral("ModemManager (process %1) is using the port. ModemManager tries each serial port for "
                          "a few seconds after it is plugged in, looking for a modem: wait a moment and try again. "
                          "If ModemManager keeps taking the port and no modem is used, switch it off with\n\n"
                          "    sudo systemctl disable --now ModemManager");
    QTest::newRow("of a program that has ended") << false << QString();
}

void TestPortWontOpen::lockFile()
{
    SKIP_WITHOUT_LOCK_FOLDER();
    QFETCH(bool, alive);
    QFETCH(QString, cause);

    Line line;
    QVERIFY2(!line.path.isEmpty(), "no pseudo-terminal");
    QVERIFY(line.give(0, 0, 0666));
    Child holder;
    QVERIFY2(startHolder(holder, "ModemManager", 0, QString()), "the holder did not start");
    const pid_t pid = holder.pid;
    if (!alive)
        holder.end();

    // The lock file as Qt names and writes it: its process, its program and
    // the machine. The line is the test's own, so a lock file left by an
    // earlier run on a line of that number is overwritten.
    const QString lockPath = line.lockPath();
    QFile lock(lockPath);
    QVERIFY2(lock.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(lockPath));
    const auto removeLock = qScopeGuard([&] { QFile::remove(lockPath); });
    QVERIFY(lock.write(QByteArray::number(pid) + "\nModemManager\n" + QSysInfo::machineHostName().toUtf8() + "\n") > 0);
    lock.close();

    // Bytes waiting for the lock's holder at the line's end: a refused open
    // leaves them where they are (the line raw, so that nothing echoes).
    termios raw {};
    QVERIFY(::tcgetattr(line.master, &raw) == 0);
    ::cfmakeraw(&raw);
    QVERIFY(::tcsetattr(line.master, TCSANOW, &raw) == 0);
    QCOMPARE(::write(line.master, "abc", 3), ssize_t(3));

    const QString path = line.path;
    QString box = QStringLiteral("Could not open %1\n\nThe port %2 could not be opened: Permission error while locking the device.")
                      .arg(path.mid(5), path);
    if (!cause.isEmpty())
        box += QStringLiteral("\n\n") + cause.arg(pid);
    QCOMPARE(asNobody([&] { return pressSet(path, QString()); }), notWritten(box));
    QVERIFY2(line.nothingWritten(), "a byte reached the line");
    QVERIFY2(QFile::exists(lockPath), "the other program's lock file was taken away");
    const int end = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    QVERIFY(end >= 0);
    char waiting[8] = {};
    const ssize_t got = ::read(end, waiting, sizeof waiting);
    ::close(end);
    QCOMPARE(QByteArray(waiting, int(qMax<ssize_t>(got, 0))), QByteArray("abc"));
}

void TestPortWontOpen::heldExclusively_data()
{
    QTest::addColumn<bool>("sameUser");
    QTest::addColumn<qint32>("language"); // the window's, as App.gLanguage has it
    QTest::addColumn<QString>("cause");   // %1: the holder's process id, %2: the port's node

    QTest::newRow("by a program of the same user")
        << true << 0
        << QStringLiteral("ModemManager (process %1) is using the port. ModemManager tries each serial port for "
                          "a few seconds after it is plugged in, looking for a modem: wait a moment and try again. "
                          "If ModemManager keeps taking the port and no modem is used, switch it off with\n\n"
                          "    sudo systemctl disable --now ModemManager");
    // As ModemManager holds a port: a process of root, O_EXCL and
    // TIOCEXCL, no lock file; its descriptors are not to be seen.
    QTest::newRow("by a program of root")
        << false << 0
        << QStringLiteral("A program of the system is using the port, not one of yours. ModemManager tries each "
                          "serial port for a few seconds after it is plugged in, looking for a modem: wait a moment "
                          "and try again. If ModemManager keeps taking the port and no modem is used, switch it off "
                          "with\n\n    sudo systemctl disable --now ModemManager\n\n"
                          "To see which program holds the port:\n\n    sudo lsof %2");
    // The engine's own lines stay as they are; the cause is German.
    QTest::newRow("by a program of root, the window in German")
        << false << 2
        << QStringLiteral("Ein Programm des Systems benutzt die Schnittstelle, kein eigenes. ModemManager prüft "
                          "jede serielle Schnittstelle nach dem Einstecken einige Sekunden lang auf ein Modem: einen "
                          "Moment warten und es erneut versuchen. Belegt ModemManager die Schnittstelle immer "
                          "wieder und wird kein Modem benutzt, ihn ganz abschalten mit\n\n"
                          "    sudo systemctl disable --now ModemManager\n\n"
                          "Welches Programm die Schnittstelle belegt, zeigt\n\n    sudo lsof %2");
}

void TestPortWontOpen::heldExclusively()
{
    SKIP_WITHOUT_LOCK_FOLDER();
    QFETCH(bool, sameUser);
    QFETCH(qint32, language);
    QFETCH(QString, cause);

    Line line;
    QVERIFY2(!line.path.isEmpty(), "no pseudo-terminal");
    QVERIFY(line.give(0, 0, 0666));
    Child holder;
    QVERIFY2(startHolder(holder, "ModemManager", sameUser ? kNobody : 0, line.path), "the holder did not start");
    QVERIFY2(!QFile::exists(line.lockPath()), "a lock file for the port");

    const QString path = line.path;
    const QString expected = sameUser ? cause.arg(holder.pid) : cause.arg(path);
    const QString box = QStringLiteral("Could not open %1\n\nThe port %2 could not be opened: Device or resource busy.\n\n%3")
                            .arg(path.mid(5), path, expected);
    QCOMPARE(asNobody([&] { return pressSet(path, QString(), language); }), notWritten(box));
    QVERIFY2(line.nothingWritten(), "a byte reached the line");
}

void TestPortWontOpen::adapterNodeNotWritable_data()
{
    QTest::addColumn<bool>("ruleInstalled"); // the package's udev rule
    QTest::addColumn<QString>("cause");

    QTest::newRow("the rule not installed")
        << false
        << QStringLiteral("Kestrow may not write to the adapter's USB device /dev/bus/usb/001/005. The Kestrow "
                          "package installs a udev rule that gives FTDI adapters to the user at the computer; for a "
                          "Kestrow you built yourself, put this line in /etc/udev/rules.d/70-kestrow-ftdi.rules and "
                          "plug the adapter in again:\n\n"
                          "SUBSYSTEM==\"usb\", ENV{DEVTYPE}==\"usb_device\", ATTR{idVendor}==\"0403\", "
                          "TAG+=\"uaccess\"");
    QTest::newRow("the rule installed")
        << true
        << QStringLiteral("Kestrow may not write to the adapter's USB device /dev/bus/usb/001/005. Kestrow's udev "
                          "rule gives the adapter to the user at the computer when it is plugged in: unplug the "
                          "adapter and plug it in again.");
}

void TestPortWontOpen::adapterNodeNotWritable()
{
    QFETCH(bool, ruleInstalled);
    QFETCH(QString, cause);

    // The adapter in sysfs on bus 1 as device 5, its node root's (0664), and
    // the kernel's serial driver bound to it as well: the node comes first.
    QTemporaryDir root(QStringLiteral("/dev/shm/kestrow-portwontopen-XXXXXX"));
    QVERIFY2(root.isValid(), "no folder under /dev/shm");
    QCOMPARE(::chmod(QFile::encodeName(root.path()).constData(), 0755), 0);
    const QString devices = root.path() + QStringLiteral("/sys/bus/usb/devices/");
    QVERIFY(QDir().mkpath(devices + QStringLiteral("1-1")));
    QVERIFY(QDir().mkpath(devices + QStringLiteral("1-1:1.0/ttyUSB9")));
    QVERIFY(QDir().mkpath(root.path() + QStringLiteral("/dev/bus/usb/001")));
    QVERIFY(QFile::link(QStringLiteral("/sys/bus/usb-serial/drivers/ftdi_sio"), devices + QStringLiteral("1-1:1.0/driver")));
    for (const auto &[name, text] : {std::pair{"sys/bus/usb/devices/1-1/idVendor", "0403\n"},
                                     {"sys/bus/usb/devices/1-1/serial", "FTSIM001\n"},
                                     {"sys/bus/usb/devices/1-1/busnum", "1\n"},
                                     {"sys/bus/usb/devices/1-1/devnum", "5\n"},
                                     {"dev/bus/usb/001/005", ""}}) {
        QFile file(root.path() + QLatin1Char('/') + QLatin1String(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
        QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                    | QFileDevice::WriteGroup | QFileDevice::ReadOther));
    }
    QCOMPARE(::chown(QFile::encodeName(root.path() + QStringLiteral("/dev/bus/usb/001/005")).constData(), 0, 0), 0);
    if (ruleInstalled) {
        QVERIFY(QDir().mkpath(root.path() + QStringLiteral("/usr/lib/udev/rules.d")));
        QFile rule(root.path() + QStringLiteral("/usr/lib/udev/rules.d/70-kestrow-ftdi.rules"));
        QVERIFY(rule.open(QIODevice::WriteOnly));
        QVERIFY(rule.write("# Kestrow\n") > 0);
    }

    QTemporaryDir libraryFolder(QStringLiteral("/dev/shm/kestrow-portwontopen-lib-XXXXXX"));
    const QString library = copyForEveryone(libraryFolder);
    QVERIFY2(!library.isEmpty(), "no copy of the fake D2XX library under /dev/shm");

    const QString path = root.path();
    QCOMPARE(asNobody([&] { return pressSetOnAdapter(path, library); }),
             notWritten(QStringLiteral(
                            "Could not open D2XX: FTSIM001  FT232R USB UART\n\n"
                            "The adapter FTSIM001 did not open: The D2XX function FT_OpenEx failed with status 3.\n\n")
                        + cause));
}

// The search for the holder of a busy port reads a link per descriptor of
// every process of the user's: 50,000 descriptors held by programs of the
// user's own, the port held for itself by a program of root's (one the user
// cannot see). The box comes without holding the window's thread (the
// freeze account of the main thread judges it as any freeze), and names
// no holder; then Init Port on a port that opens works in the same engine.
// The open runs in this process, with that user's effective ids (a user
// of this entry's own, see kLoneUser).
void TestPortWontOpen::manyDescriptorsBesideABusyPort()
{
    SKIP_WITHOUT_LOCK_FOLDER();
    engine::SetDiagnosisClock({});
    Line line;
    QVERIFY2(!line.path.isEmpty(), "no pseudo-terminal");
    QVERIFY(line.give(0, 0, 0666));
    Line other;
    QVERIFY2(!other.path.isEmpty(), "no pseudo-terminal");
    QVERIFY(other.give(0, 0, 0666));
    Child holder;
    QVERIFY2(startHolder(holder, "porthold", 0, line.path), "the holder did not start");
    // Five programs of 10,000 descriptors each: within the machine's limit
    // on one process's descriptors (20,000 here) wherever it is 10,001 or
    // more.
    std::list<Child> programs;
    // Each program holds the ends of the release pipes of those started
    // before it: all are released before any is waited for.
    const auto releaseAll = qScopeGuard([&] {
        for (Child &program : programs) {
            ::close(program.release);
            program.release = -1;
        }
    });
    for (int i = 0; i < 5; ++i)
        QVERIFY2(startDescriptorHolder(programs.emplace_back(), 10000, kLoneUser),
                 "a program of the user's could not hold 10,000 descriptors");

    fakes::FakeHost host;
    engine::Serial1 serial;
    // Through the recorder the real-time entries use, which marks the port's
    // opening for the freeze account (Qt's lock-file work is the machine's).
    RecordingLink recorder(&serial, {});
    engine::Programmer programmer(host, {{engine::PortRef::Kind::Serial, &recorder}}, engine::ProfileOf);
    engine::WriteRequest request;
    request.unit = engine::CentralUnit::Mrkl6021;
    request.port.kind = engine::PortRef::Kind::Serial;
    request.port.name = line.path.mid(5);
    request.port.path = line.path;
    request.port.present = true;
    request.settings.baud = 2400;
    request.regV = seqtables::k6021Register;
    request.value = seqtables::k6021Value;
    engine::PortRef otherPort = request.port;
    otherPort.name = other.path.mid(5);
    otherPort.path = other.path;

    bool wrote = true;
    std::optional<bool> opened;
    QStringList boxesAfterSet;
    qint64 setNs = 0;
    {
        EffectivelyUser user(kLoneUser);
        QVERIFY2(user.ok(), "could not become the user");
        MainThreadLateness mainThread;
        const qint64 before = framework::MonotonicNanoseconds();
        wrote = programmer.writeRegister(request);
        setNs = framework::MonotonicNanoseconds() - before;
        mainThread.stop();
        boxesAfterSet = host.boxes;
        opened = programmer.checkPort(otherPort, request.settings);
        KESTROW_VERIFY_NO_OWN_STALLS(mainThread);
    }
    qInfo("the refused Set held the main thread for %.1f ms", setNs / 1e6);

    QVERIFY(!wrote);
    QCOMPARE(boxesAfterSet.size(), 1);
    // The cause after these words is the reader's; it names no program, as
    // none of the user's holds the port.
    const QString box = boxesAfterSet.first();
    const QString opening = QStringLiteral("Could not open %1\n\nThe port %2 could not be opened: Device or resource busy.")
                                .arg(line.path.mid(5), line.path);
    QVERIFY2(box.startsWith(opening), qPrintable(box));
    QVERIFY2(!box.contains(QLatin1String("(process ")), qPrintable(box));
    QVERIFY2(line.nothingWritten(), "a byte reached the line");
    QVERIFY(opened.has_value());
    QVERIFY2(*opened, qPrintable(host.boxes.join(QLatin1Char('|'))));
    QCOMPARE(host.boxes.size(), 1);
}

KESTROW_TEST_GUILESS_MAIN(TestPortWontOpen)
#include "tst_portwontopen.moc"
