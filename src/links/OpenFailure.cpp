#include "links/OpenFailure.h"

#include "texts/OpenFailureTexts.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <optional>
#include <vector>

namespace engine {

namespace {

DiagnosisClock &clockSetting()
{
    static DiagnosisClock clock;
    return clock;
}

ReadListener &readListener()
{
    static ReadListener listener;
    return listener;
}

qint64 nowNs()
{
    if (const DiagnosisClock &clock = clockSetting())
        return clock();
    timespec ts {};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// The most read of any one file: the databases of a desktop machine are a
// few kilobytes, a lock file, a process's name or a sysfs value a line.
constexpr qint64 kDatabaseCap = 256 * 1024;
constexpr qint64 kLineCap = 256;
// The most processes and descriptors looked at for the holder of a port.
constexpr int kProcessCap = 32768;
constexpr int kLinkCap = 65536;

QString &rootSetting()
{
    static QString root;
    return root;
}

// A path under the root: `path` is absolute on the system ("/dev/ttyUSB9").
QByteArray under(const QString &root, const QString &path)
{
    if (root.isEmpty() || root == QLatin1String("/"))
        return QFile::encodeName(path);
    return QFile::encodeName(root + path);
}

// At most `cap` bytes of a regular file (sysfs and /proc files are regular
// too); nothing for anything else, so a FIFO or a device in the way is
// never opened, and the open itself cannot wait.
std::optional<QByteArray> readSmallFile(const QByteArray &path, qint64 cap)
{
    struct stat st {};
    if (::stat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    if (const ReadListener &listener = readListener())
        listener(path);
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat opened {};
    QByteArray bytes;
    bool ok = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode);
    while (ok && bytes.size() < cap) {
        char chunk[4096];
        const ssize_t n = ::read(fd, chunk, size_t(std::min<qint64>(sizeof chunk, cap - bytes.size())));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ok = false;
        if (n <= 0)
            break;
        bytes.append(chunk, n);
    }
    ::close(fd);
    if (!ok)
        return std::nullopt;
    return bytes;
}

// The first line of a small file, without its line end.
std::optional<QByteArray> readLine(const QByteArray &path)
{
    std::optional<QByteArray> bytes = readSmallFile(path, kLineCap);
    if (!bytes)
        return std::nullopt;
    const qsizetype end = bytes->indexOf('\n');
    return end < 0 ? *bytes : bytes->left(end);
}

// A whole decimal number from `min` to `max`, or nothing.
std::optional<qint64> decimal(const QByteArray &text, qint64 max, qint64 min = 1)
{
    if (text.isEmpty() || text.size() > 10)
        return std::nullopt;
    qint64 n = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        n = n * 10 + (c - '0');
    }
    if (n < min || n > max)
        return std::nullopt;
    return n;
}

// A name that may stand in a command line as it is: letters, digits, '_',
// '.', '-', not beginning with '-'.
bool plainName(const QString &name)
{
    if (name.isEmpty() || name.size() > 64 || name.startsWith(QLatin1Char('-')))
        return false;
    for (const QChar c : name) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('_') && c != QLatin1Char('.')
            && c != QLatin1Char('-'))
            return false;
    }
    return true;
}

// A path that may stand in a command line as it is: absolute, each part a
// plain name.
bool plainPath(const QString &path)
{
    if (!path.startsWith(QLatin1Char('/')) || path.size() > 255)
        return false;
    const QStringList parts = path.mid(1).split(QLatin1Char('/'));
    for (const QString &part : parts) {
        if (!plainName(part) || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    }
    return true;
}

// A process name as the kernel keeps it (15 bytes of anything): shown with
// every character that is not printable replaced.
QString programName(const QByteArray &comm)
{
    QString name = QString::fromUtf8(comm);
    for (QChar &c : name) {
        if (!c.isPrint())
            c = QLatin1Char('?');
    }
    return name;
}

// Rows of a colon-separated database (etc/passwd, etc/group).
QList<QList<QByteArray>> databaseRows(const QString &root, const QString &file)
{
    QList<QList<QByteArray>> rows;
    const std::optional<QByteArray> text = readSmallFile(under(root, file), kDatabaseCap);
    if (!text)
        return rows;
    for (const QByteArray &line : text->split('\n')) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        rows.append(line.split(':'));
    }
    return rows;
}

NodeFacts nodeFacts(const QByteArray &path)
{
    NodeFacts node;
    struct stat st {};
    if (::stat(path.constData(), &st) != 0)
        return node;
    // An access list decides beyond the mode (a seated user's udev ACL): the
    // mode alone does not tell then, nor when the list cannot be looked at.
    const ssize_t acl = ::getxattr(path.constData(), "system.posix_acl_access", nullptr, 0);
    if (acl >= 0 || (errno != ENODATA && errno != ENOTSUP))
        return node;
    node.known = true;
    node.uid = st.st_uid;
    node.gid = st.st_gid;
    node.mode = st.st_mode & 07777;
    return node;
}

// The process with that number when this user can see it: its name, or an
// empty name when only the process is to be seen. Nothing when it is not
// running (or not to be seen at all).
std::optional<QString> visibleProcess(const QString &root, qint64 pid)
{
    const QString dir = QStringLiteral("/proc/%1").arg(pid);
    struct stat st {};
    if (::stat(under(root, dir).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return std::nullopt;
    const std::optional<QByteArray> comm = readLine(under(root, dir + QStringLiteral("/comm")));
    return comm ? programName(*comm) : QString();
}

// Qt's lock file for the port: /var/lock/LCK.. and the port's name (the
// path without /dev/, every '/' made '_'), naming the process that holds
// it on its first line (Qt's own lock files, and the ten-column numbers of
// other programs' lock files alike).
qint64 lockHolder(const QString &root, const QString &devicePath, qint64 ownPid, QString *program)
{
    const std::optional<QByteArray> line = readLine(under(root, QtLockFilePath(devicePath)));
    if (!line)
        return 0;
    const std::optional<qint64> pid = decimal(line->trimmed(), INT_MAX);
    if (!pid || *pid == ownPid)
        return 0;
    const std::optional<QString> seen = visibleProcess(root, *pid);
    if (!seen)
        return 0;
    *program = *seen;
    return *pid;
}

// A process of this user's own that has the device open (the others'
// descriptors are not to be seen): links read, nothing opened. A user's
// programs may hold tens of thousands of descriptors, one link each, and
// this runs on the window's thread: the search stops when its time budget
// is spent (`*cut` then), and names nobody rather than a guess.
qint64 deviceHolder(const QString &root, const QString &devicePath, qint64 ownPid, QString *program, bool *cut)
{
    const qint64 deadline = nowNs() + kHolderSearchBudgetNs;
    const auto outOfTime = [&] {
        if (nowNs() <= deadline)
            return false;
        *cut = true;
        return true;
    };
    QString target = devicePath;
    if (root.isEmpty() || root == QLatin1String("/")) {
        const QString canonical = QFileInfo(devicePath).canonicalFilePath();
        if (!canonical.isEmpty())
            target = canonical;
    }
    const QByteArray wanted = QFile::encodeName(target);
    DIR *proc = ::opendir(under(root, QStringLiteral("/proc")).constData());
    if (!proc) {
        *cut = true;
        return 0;
    }
    // In the order of their numbers, as the kernel lists them: the order
    // does not depend on the folder's.
    std::vector<qint64> pids;
    while (dirent *entry = ::readdir(proc)) {
        const std::optional<qint64> pid = decimal(QByteArray(entry->d_name), INT_MAX);
        if (pid && *pid != ownPid)
            pids.push_back(*pid);
        if (pids.size() >= size_t(kProcessCap))
            *cut = true;
        if (*cut || (pids.size() % 256 == 0 && outOfTime()))
            break;
    }
    ::closedir(proc);
    std::sort(pids.begin(), pids.end());
    qint64 found = 0;
    int links = 0;
    for (const qint64 pid : pids) {
        if (*cut || outOfTime())
            break;
        const QByteArray fdDir = under(root, QStringLiteral("/proc/%1/fd").arg(pid));
        DIR *fds = ::opendir(fdDir.constData());
        if (!fds)
            continue;
        while (dirent *fd = ::readdir(fds)) {
            if (fd->d_name[0] == '.')
                continue;
            if (++links > kLinkCap)
                *cut = true;
            if (*cut || outOfTime())
                break;
            char buffer[PATH_MAX];
            const QByteArray link = fdDir + '/' + fd->d_name;
            const ssize_t n = ::readlink(link.constData(), buffer, sizeof buffer);
            if (n > 0 && QByteArray(buffer, n) == wanted) {
                found = pid;
                break;
            }
        }
        ::closedir(fds);
        if (found)
            break;
    }
    if (!found)
        return 0;
    const std::optional<QString> seen = visibleProcess(root, found);
    if (!seen)
        return 0;
    *program = *seen;
    return found;
}

// The kernel's overflow group, as it shows a group id it cannot map (65534
// unless the machine set another).
uint overflowGroup(const QString &root)
{
    const std::optional<QByteArray> line = readLine(under(root, QStringLiteral("/proc/sys/kernel/overflowgid")));
    const std::optional<qint64> gid = line ? decimal(line->trimmed(), UINT_MAX, 0) : std::nullopt;
    return gid ? uint(*gid) : 65534u;
}

// Four hexadecimal digits, as sysfs shows a USB vendor or product id.
std::optional<QString> usbId(const QByteArray &path)
{
    const std::optional<QByteArray> line = readLine(path);
    if (!line)
        return std::nullopt;
    const QByteArray id = line->trimmed().toLower();
    if (id.size() != 4)
        return std::nullopt;
    for (const char c : id) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return std::nullopt;
    }
    return QString::fromLatin1(id);
}

// The vendor and product ids of the USB device a serial port belongs to:
// from the port's tty in sysfs up through its parents (the USB serial port,
// the interface, the device) to the first that has both. Nothing for a port
// that is no USB device's.
void usbIdsOfPort(const QString &root, const QString &devicePath, QString *vendor, QString *product)
{
    if (!devicePath.startsWith(QLatin1Char('/')))
        return;
    const QString node = QFileInfo(QFile::decodeName(under(root, devicePath))).canonicalFilePath();
    const QString name = QFileInfo(node).fileName();
    if (node.isEmpty() || !plainName(name))
        return;
    QString dir = QFileInfo(QFile::decodeName(under(root, QStringLiteral("/sys/class/tty/") + name + QStringLiteral("/device"))))
                      .canonicalFilePath();
    for (int up = 0; up < 4 && !dir.isEmpty(); ++up) {
        const std::optional<QString> v = usbId(QFile::encodeName(dir + QStringLiteral("/idVendor")));
        const std::optional<QString> p = usbId(QFile::encodeName(dir + QStringLiteral("/idProduct")));
        if (v && p) {
            *vendor = *v;
            *product = *p;
            return;
        }
        const qsizetype slash = dir.lastIndexOf(QLatin1Char('/'));
        dir = slash > 0 ? dir.left(slash) : QString();
    }
}

// Kestrow's udev rule for FTDI adapters, where udev reads rules: the
// package's, or one put in place by hand.
bool ftdiRuleInstalled(const QString &root)
{
    for (const char *folder : {"/usr/lib/udev/rules.d", "/lib/udev/rules.d", "/etc/udev/rules.d"}) {
        struct stat st {};
        const QByteArray rule = under(root, QLatin1String(folder) + QStringLiteral("/70-kestrow-ftdi.rules"));
        if (::stat(rule.constData(), &st) == 0 && S_ISREG(st.st_mode))
            return true;
    }
    return false;
}

} // namespace

QString QtLockFilePath(const QString &devicePath)
{
    QString name = devicePath;
    if (name.startsWith(QLatin1String("/dev/")))
        name.remove(0, 5);
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return QStringLiteral("/var/lock/LCK..") + name;
}

void SetDiagnosisClock(DiagnosisClock clock)
{
    clockSetting() = std::move(clock);
}

void SetReadListener(ReadListener listener)
{
    readListener() = std::move(listener);
}

Identity ProcessIdentity()
{
    Identity self;
    self.uid = ::geteuid();
    self.gid = ::getegid();
    const int count = ::getgroups(0, nullptr);
    if (count > 0) {
        QList<gid_t> groups(count);
        const int got = ::getgroups(count, groups.data());
        for (int i = 0; i < got; ++i)
            self.groups.append(groups[i]);
    }
    return self;
}

bool MayReadAndWrite(const NodeFacts &node, const Identity &self)
{
    if (self.uid == 0)
        return true;
    uint bits = node.mode & 07;
    if (node.uid == self.uid)
        bits = (node.mode >> 6) & 07;
    else if (node.gid == self.gid || self.groups.contains(node.gid))
        bits = (node.mode >> 3) & 07;
    return (bits & 06) == 06;
}

QString SystemRoot()
{
    return rootSetting().isEmpty() ? QStringLiteral("/") : rootSetting();
}

void SetSystemRoot(const QString &root)
{
    rootSetting() = root;
}

PortOpenFacts ReadPortOpenFacts(const QString &root, const QString &devicePath, int openError,
                                const Identity &self, qint64 ownPid)
{
    PortOpenFacts f;
    f.openError = openError;
    f.devicePath = devicePath;
    f.self = self;
    f.ownPid = ownPid;
    if (openError == EACCES) {
        f.overflowGid = overflowGroup(root);
        // Only a path that names a place on the system is looked at: a
        // relative one would be taken from the current folder.
        if (devicePath.startsWith(QLatin1Char('/')))
            f.node = nodeFacts(under(root, devicePath));
        if (f.node.known) {
            for (const QList<QByteArray> &row : databaseRows(root, QStringLiteral("/etc/passwd"))) {
                if (row.size() < 4)
                    continue;
                const std::optional<qint64> uid = decimal(row[2], UINT_MAX, 0);
                if (!uid)
                    continue;
                if (uint(*uid) == self.uid && !f.userKnown) {
                    f.userKnown = true;
                    f.userName = QString::fromUtf8(row[0]);
                    const std::optional<qint64> gid = decimal(row[3], UINT_MAX, 0);
                    f.userPrimaryGid = gid ? uint(*gid) : UINT_MAX;
                }
                if (uint(*uid) == f.node.uid && f.ownerName.isEmpty())
                    f.ownerName = QString::fromUtf8(row[0]);
            }
            for (const QList<QByteArray> &row : databaseRows(root, QStringLiteral("/etc/group"))) {
                if (row.size() < 4)
                    continue;
                const std::optional<qint64> gid = decimal(row[2], UINT_MAX, 0);
                if (!gid || uint(*gid) != f.node.gid)
                    continue;
                f.groupName = QString::fromUtf8(row[0]);
                for (const QByteArray &member : row[3].split(','))
                    if (!member.trimmed().isEmpty())
                        f.groupMembers.append(QString::fromUtf8(member.trimmed()));
                break;
            }
        }
    } else if (openError == EBUSY) {
        f.holderPid = deviceHolder(root, devicePath, ownPid, &f.holderProgram, &f.holderSearchCut);
        usbIdsOfPort(root, devicePath, &f.usbVendorId, &f.usbProductId);
    } else if (openError == 0) {
        f.lockPid = lockHolder(root, devicePath, ownPid, &f.lockProgram);
        if (f.lockPid > 0)
            usbIdsOfPort(root, devicePath, &f.usbVendorId, &f.usbProductId);
    }
    return f;
}

bool GroupMayBeAdvised(uint gid, const QString &name, uint overflowGid)
{
    // Joining a group to use one serial port must give no more than that
    // port. A group whose members administer the whole system is never
    // advice: root (gid 0) owns the system; sudo, wheel and admin are the
    // groups sudo and polkit make administrators on Debian and its
    // relatives; adm reads every log of the system. Nor is the overflow
    // group: it stands for a group the kernel cannot map (as inside a
    // rootless container), and joining it opens nothing.
    static const QStringList administrators{QStringLiteral("root"), QStringLiteral("sudo"), QStringLiteral("wheel"),
                                            QStringLiteral("admin"), QStringLiteral("adm")};
    return gid != 0 && gid != overflowGid && !administrators.contains(name);
}

QString PortOpenCause(const PortOpenFacts &f, texts::Language l)
{
    const QString space = QStringLiteral(" ");
    const QString paragraph = QStringLiteral("\n\n");
    // ModemManager probes each serial port that appears; where it keeps
    // taking this one, the lasting remedy.
    const auto modemManager = [&] {
        return texts::ModemManagerProbesText(l) + space
               + texts::ModemManagerRuleText(l, f.usbVendorId, f.usbProductId);
    };
    const auto whoHolds = [&] {
        return plainPath(f.devicePath) ? paragraph + texts::WhoHoldsPortText(l, f.devicePath) : QString();
    };
    const auto byProgram = [&](const QString &program, qint64 pid) {
        QString what = texts::CloseOtherProgramText(l);
        if (program == QLatin1String("ModemManager"))
            what = modemManager();
        else if (program == QLatin1String("brltty"))
            what = texts::RemoveBrlttyText(l);
        return texts::PortInUseText(l, program, pid) + space + what;
    };
    // A program this user cannot look into is not one of the user's: a
    // program of the system (ModemManager runs as root, holds a port for
    // itself and writes no lock file).
    const auto bySystem = [&](qint64 pid) {
        return texts::PortInUseBySystemText(l, pid) + space + modemManager() + whoHolds();
    };
    if (f.openError == EBUSY) {
        if (f.holderPid > 0)
            return byProgram(f.holderProgram, f.holderPid);
        if (f.holderSearchCut)
            return texts::PortInUseText(l, QString(), 0) + space + texts::CloseOtherProgramText(l) + whoHolds();
        return bySystem(0);
    }
    if (f.openError == 0) {
        if (f.lockPid <= 0)
            return QString();
        return f.lockProgram.isEmpty() ? bySystem(f.lockPid) : byProgram(f.lockProgram, f.lockPid);
    }
    if (f.openError != EACCES || !f.node.known || MayReadAndWrite(f.node, f.self))
        return QString();
    const bool groupMay = ((f.node.mode >> 3) & 06) == 06;
    const bool ownerMay = f.node.uid == 0 || ((f.node.mode >> 6) & 06) == 06;
    if (!groupMay || f.node.uid == f.self.uid) {
        // The owner's bits decide for the owner; for anybody else no group
        // opens the way.
        if (f.node.uid == f.self.uid || !plainName(f.ownerName))
            return QString();
        return texts::PortOnlyForOwnerText(l, f.devicePath, f.ownerName);
    }
    if (!GroupMayBeAdvised(f.node.gid, f.groupName, f.overflowGid)) {
        if (!ownerMay || !plainName(f.ownerName) || !plainName(f.groupName))
            return QString();
        return texts::PortOnlyForOwnerAndGroupText(l, f.devicePath, f.ownerName, f.groupName);
    }
    // Without the user's name and the group's, there is nothing certain to
    // tell (users and groups from a directory service are not in the files).
    if (!f.userKnown || !plainName(f.userName) || !plainName(f.groupName))
        return QString();
    if (f.groupMembers.contains(f.userName) || f.userPrimaryGid == f.node.gid)
        return texts::PortNeedsNewLoginText(l, f.devicePath, f.groupName, f.userName);
    return texts::PortNeedsGroupText(l, f.devicePath, f.groupName, f.userName);
}

AdapterOpenFacts ReadAdapterOpenFacts(const QString &root, const QString &serialNumber, const Identity &self)
{
    AdapterOpenFacts f;
    f.self = self;
    if (serialNumber.isEmpty())
        return f;
    const QString devices = QStringLiteral("/sys/bus/usb/devices");
    const QStringList entries = QDir(QFile::decodeName(under(root, devices))).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QString device;
    for (const QString &entry : entries) {
        if (entry.contains(QLatin1Char(':')))
            continue; // an interface
        // The kernel serves a device's strings under the device's lock,
        // which a hub holds for seconds while it sets up a device newly
        // plugged in (just when the user has plugged the adapter in again);
        // its descriptor's numbers it serves without. So the serial number
        // is read only of FTDI's own devices, never of a hub's.
        const QString base = devices + QLatin1Char('/') + entry;
        const std::optional<QByteArray> vendor = readLine(under(root, base + QStringLiteral("/idVendor")));
        if (!vendor || vendor->trimmed() != QByteArrayLiteral("0403"))
            continue;
        const std::optional<QByteArray> serial = readLine(under(root, base + QStringLiteral("/serial")));
        if (serial && QString::fromUtf8(serial->trimmed()) == serialNumber) {
            if (!device.isEmpty())
                return f; // two devices with one serial number: which one is not known
            device = entry;
        }
    }
    if (device.isEmpty())
        return f;
    const QString base = devices + QLatin1Char('/') + device;
    const std::optional<QByteArray> bus = readLine(under(root, base + QStringLiteral("/busnum")));
    const std::optional<QByteArray> dev = readLine(under(root, base + QStringLiteral("/devnum")));
    const std::optional<qint64> busnum = bus ? decimal(bus->trimmed(), 999) : std::nullopt;
    const std::optional<qint64> devnum = dev ? decimal(dev->trimmed(), 999) : std::nullopt;
    if (!busnum || !devnum)
        return f;
    f.found = true;
    f.udevRuleInstalled = ftdiRuleInstalled(root);
    f.usbNodePath = QStringLiteral("/dev/bus/usb/%1/%2")
                        .arg(*busnum, 3, 10, QLatin1Char('0'))
                        .arg(*devnum, 3, 10, QLatin1Char('0'));
    f.usbNode = nodeFacts(under(root, f.usbNodePath));
    for (const QString &entry : entries) {
        if (!entry.startsWith(device + QLatin1Char(':')))
            continue;
        const QString interface = devices + QLatin1Char('/') + entry;
        char buffer[PATH_MAX];
        const QByteArray driverLink = under(root, interface + QStringLiteral("/driver"));
        const ssize_t n = ::readlink(driverLink.constData(), buffer, sizeof buffer);
        if (n <= 0)
            continue;
        const QString driver = QFileInfo(QFile::decodeName(QByteArray(buffer, n))).fileName();
        const QStringList ttys = QDir(QFile::decodeName(under(root, interface)))
                                     .entryList({QStringLiteral("ttyUSB*")}, QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &tty : ttys) {
            if (decimal(tty.mid(6).toLatin1(), 999999, 0)) {
                f.serialDriver = driver;
                f.serialPort = tty;
                break;
            }
        }
        if (!f.serialPort.isEmpty())
            break;
    }
    return f;
}

QString AdapterOpenCause(const AdapterOpenFacts &f, texts::Language l)
{
    if (!f.found)
        return QString();
    if (f.usbNode.known && !MayReadAndWrite(f.usbNode, f.self)) {
        // The rule gives the adapter to the user at the computer when it is
        // plugged in: where it is installed, a replug is all it takes.
        return f.udevRuleInstalled ? texts::AdapterNeedsReplugText(l, f.usbNodePath)
                                   : texts::AdapterNodeNotWritableText(l, f.usbNodePath);
    }
    if (f.serialDriver == QLatin1String("ftdi_sio") && !f.serialPort.isEmpty())
        return texts::AdapterHeldBySerialDriverText(l, f.serialDriver, f.serialPort);
    return QString();
}

QString OpenFailureCause::text(texts::Language language) const
{
    if (const PortOpenFacts *port = std::get_if<PortOpenFacts>(&m_facts))
        return PortOpenCause(*port, language);
    if (const AdapterOpenFacts *adapter = std::get_if<AdapterOpenFacts>(&m_facts))
        return AdapterOpenCause(*adapter, language);
    return QString();
}

OpenFailureCause DiagnosePortOpen(const QString &devicePath, int openError)
{
    return OpenFailureCause(ReadPortOpenFacts(SystemRoot(), devicePath, openError, ProcessIdentity(), ::getpid()));
}

OpenFailureCause DiagnoseAdapterOpen(const QString &serialNumber)
{
    return OpenFailureCause(ReadAdapterOpenFacts(SystemRoot(), serialNumber, ProcessIdentity()));
}

} // namespace engine
