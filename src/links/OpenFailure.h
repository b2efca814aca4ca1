#pragma once
#include "texts/Language.h"

#include <QList>
#include <QString>

#include <functional>
#include <variant>

// Why a serial port or a USB adapter did not open, found from what the
// machine shows after the failed open: the device node's owner, group and
// mode against this process's user and groups, the group and user
// databases, the port's lock file and the process it names, and sysfs for
// an adapter. One reader gathers the facts (only after a failure: a handful
// of small reads, none of which can block), and one pure function turns
// them into the cause, in the user's terms and language, with the one thing
// to do. A fact that cannot be read leaves the cause unsaid: the box keeps
// the kernel's or the library's own words and adds nothing.
namespace engine {

// Who this process is when the kernel checks a device node's mode.
struct Identity {
    uint uid = 0;
    uint gid = 0;
    QList<uint> groups; // the supplementary groups
};

// This process's effective user and group and its supplementary groups.
Identity ProcessIdentity();

// A device node as stat shows it.
struct NodeFacts {
    bool known = false; // stat worked and no access list widens or narrows its mode
    uint uid = 0;
    uint gid = 0;
    uint mode = 0; // the permission bits (07777)
};

// Whether the mode lets that identity read and write the node, as the
// kernel decides it: the owner's bits for the owner, the group's for a
// member of the node's group, the others' bits for everybody else; root
// may always.
bool MayReadAndWrite(const NodeFacts &node, const Identity &self);

struct PortOpenFacts {
    // The error number of the failed open system call; 0 when the failure
    // came from elsewhere (Qt's lock file) or is not known.
    int openError = 0;
    QString devicePath; // as opened (/dev/ttyUSB9)
    Identity self;
    qint64 ownPid = 0;
    QString userName;          // the user database's name for self.uid
    uint userPrimaryGid = 0;   // its group there
    bool userKnown = false;
    NodeFacts node;
    QString ownerName;         // the user database's name for node.uid
    QString groupName;         // the group database's name for node.gid
    QStringList groupMembers;  // that group's members there
    // The kernel's overflow group: what a group id it cannot map shows as.
    uint overflowGid = 65534;
    // The process the port's lock file names, when it is running and this
    // user can see it (0 otherwise), and its name (empty when this user may
    // not read it: a process of the system's).
    qint64 lockPid = 0;
    QString lockProgram;
    // A process of this user seen holding the device open (0 when none).
    qint64 holderPid = 0;
    QString holderProgram;
    // The search for that process stopped before it had looked at every
    // process it may see: finding none then says nothing about whose
    // program holds the port.
    bool holderSearchCut = false;
    // The USB vendor and product ids (four hexadecimal digits each) of the
    // adapter the port belongs to, from sysfs; empty when not to be read.
    QString usbVendorId;
    QString usbProductId;
};

struct AdapterOpenFacts {
    Identity self;
    bool found = false;   // a USB device with the adapter's serial number
    QString usbNodePath;  // /dev/bus/usb/BBB/DDD
    NodeFacts usbNode;
    QString serialDriver; // the driver bound to one of its interfaces
    QString serialPort;   // the serial port that driver made (ttyUSB9)
    // Kestrow's udev rule for FTDI adapters is installed (by the package,
    // or by hand under /etc): it acts when the adapter is plugged in.
    bool udevRuleInstalled = false;
};

// The folder the reader takes for "/" (tests give their own); "/" unless set.
QString SystemRoot();
// Tests set their own root; an empty string restores "/".
void SetSystemRoot(const QString &root);

// Qt's lock file for a serial device: /var/lock/LCK.. and the device's name
// (its path without /dev/, every '/' made '_').
QString QtLockFilePath(const QString &devicePath);

// The clock the search for a port's holder keeps its time budget by, in
// nanoseconds of a monotonic clock; tests give their own. An empty one
// restores the system's.
using DiagnosisClock = std::function<qint64()>;
void SetDiagnosisClock(DiagnosisClock clock);
// The most the search for a port's holder may take. The whole diagnosis
// runs on the window's thread, after a failed open, and is to hold it for
// 20 ms at most: this leaves room for the few small reads around it.
constexpr qint64 kHolderSearchBudgetNs = 10'000'000;

// Told the path (under the root) of every file the reader reads, before it
// reads it; tests listen, to see what was read. Empty: nobody listens.
using ReadListener = std::function<void(const QByteArray &path)>;
void SetReadListener(ReadListener listener);

// Gathers the facts under `root` after an open of `devicePath` failed with
// `openError` (0 when not from the open system call).
PortOpenFacts ReadPortOpenFacts(const QString &root, const QString &devicePath, int openError,
                                const Identity &self, qint64 ownPid);
AdapterOpenFacts ReadAdapterOpenFacts(const QString &root, const QString &serialNumber, const Identity &self);

// The cause and what to do; empty when the facts do not show one.
QString PortOpenCause(const PortOpenFacts &facts, texts::Language language);
QString AdapterOpenCause(const AdapterOpenFacts &facts, texts::Language language);

// Whether advice to join the group `gid` (called `name`) could be given
// for a device node. Never for a group whose members are the system's
// administrators, nor for the overflow group.
bool GroupMayBeAdvised(uint gid, const QString &name, uint overflowGid);

// What a failed open found, kept until the box that says so is built, and
// put in words then, in the language of that moment.
class OpenFailureCause
{
public:
    OpenFailureCause() = default;
    explicit OpenFailureCause(PortOpenFacts facts)
        : m_facts(std::move(facts))
    {
    }
    explicit OpenFailureCause(AdapterOpenFacts facts)
        : m_facts(std::move(facts))
    {
    }
    // Empty when nothing was found.
    QString text(texts::Language language) const;

private:
    std::variant<std::monostate, PortOpenFacts, AdapterOpenFacts> m_facts;
};

// The facts of this process under SystemRoot(), as the links use them.
OpenFailureCause DiagnosePortOpen(const QString &devicePath, int openError);
OpenFailureCause DiagnoseAdapterOpen(const QString &serialNumber);

} // namespace engine
