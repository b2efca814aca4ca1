/*
 * Checks how the program explains a failed open of a serial port or a USB adapter: PortOpenCause
 * and AdapterOpenCause turn fact structures into a sentence of advice, or an empty string when the
 * facts allow none. The first tests build those facts by hand through deniedAnna, failedWith and
 * node. Later tests let ReadPortOpenFacts and ReadAdapterOpenFacts gather the facts from a fake
 * system root that FakeRoot builds under /dev/shm, then compare the sentence with the same
 * expected texts. init and cleanup pin and reset the diagnosis clock around every test function,
 * while two tests install their own clock or read listener and undo it with a scope guard. The
 * remaining tests check the translations and the time budget of the holder search.
 */
#include <QtTest>

#include "links/OpenFailure.h"
#include "texts/OpenFailureTexts.h"
#include "TestMain.h"

#include <cerrno>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using engine::AdapterOpenFacts;
using engine::Identity;
using engine::NodeFacts;
using engine::PortOpenFacts;
using texts::Language;

// The fact structures travel through data columns and QFETCH, which need them registered as
// meta-types.
Q_DECLARE_METATYPE(engine::PortOpenFacts)
Q_DECLARE_METATYPE(engine::AdapterOpenFacts)

namespace {

// The texts as the user reads them.
const QString kNotInDialout = QStringLiteral(
    "Only members of the group dialout may use /dev/ttyUSB9, and anna is not one of them. Add anna to the "
    "group with\n\n    sudo usermod -aG dialout anna\n\nthen log out and back in.");
// Expected when the group database lists the user in the node's group, or names that group as her
// primary one, while the process still runs with her earlier groups.
const QString kJoinedSinceLogin = QStringLiteral(
    "Only members of the group dialout may use /dev/ttyUSB9. anna was added to it after logging in, and "
    "Kestrow still runs without it: log out and back in (or restart the computer).");
// Expected whenever the mode leaves reading and writing to the owner alone, whether the group bits
// are empty or read-only.
const QString kOnlyRoot = QStringLiteral(
    "Only the user root may use /dev/ttyUSB9: no group may. Who may use a port is decided by the system's "
    "udev rules.");
// The next three texts are for groups the code never tells a user to join; they differ only in the
// names filled in.
const QString kOnlyRootAndGroupRoot = QStringLiteral(
    "Only the user root and members of the group root may use /dev/ttyUSB9. Joining root is not the way: who "
    "may use a port is decided by the system's udev rules.");
const QString kOnlyNobodyAndNogroup = QStringLiteral(
    "Only the user nobody and members of the group nogroup may use /dev/ttyUSB9. Joining nogroup is not the "
    "way: who may use a port is decided by the system's udev rules.");
const QString kOnlyRootAndGroupSudo = QStringLiteral(
    "Only the user root and members of the group sudo may use /dev/ttyUSB9. Joining sudo is not the way: who "
    "may use a port is decided by the system's udev rules.");
// What ModemManager does, and the lasting remedy without the adapter's ids
// and with them (an FT232R, 0403:6001).
const QString kProbes = QStringLiteral(
    "ModemManager tries each serial port for a few seconds after it is plugged in, looking for a modem: wait a "
    "moment and try again.");
const QString kSwitchOff = QStringLiteral(
    "If ModemManager keeps taking the port and no modem is used, switch it off with\n\n"
    "    sudo systemctl disable --now ModemManager");
// Used in place of kSwitchOff only when both the vendor id and the product id are known; a vendor
// id alone keeps the plain switch-off advice.
const QString kRuleFor6001 = QStringLiteral(
    "If ModemManager keeps taking the port, keep it off this adapter with this line in "
    "/etc/udev/rules.d/70-kestrow-modemmanager.rules, then plug the adapter in again:\n\n"
    "ATTRS{idVendor}==\"0403\", ATTRS{idProduct}==\"6001\", ENV{ID_MM_DEVICE_IGNORE}=\"1\"\n\n"
    "or, where no modem is used, switch ModemManager off with\n\n"
    "    sudo systemctl disable --now ModemManager");
const QString kWhoHolds = QStringLiteral("To see which program holds the port:\n\n    sudo lsof /dev/ttyUSB9");
// A system-held text is built in a fixed order: who holds the port, the hint about probing, the
// remedy, and then the lsof command after a blank line.
const QString kSystemHolds = QStringLiteral("A program of the system is using the port, not one of yours. ")
                             + kProbes + QStringLiteral(" ") + kSwitchOff + QStringLiteral("\n\n") + kWhoHolds;
const QString kSystemHoldsFtdi = QStringLiteral("A program of the system is using the port, not one of yours. ")
                                 + kProbes + QStringLiteral(" ") + kRuleFor6001 + QStringLiteral("\n\n") + kWhoHolds;
// Same shape as kSystemHolds, with the process number taken from the lock file.
const QString kSystemProcess = QStringLiteral("A program of the system (process 812) is using the port, not one "
                                              "of yours. ")
                               + kProbes + QStringLiteral(" ") + kSwitchOff + QStringLiteral("\n\n") + kWhoHolds;
const QString kSystemProcessFtdi = QStringLiteral("A program of the system (process 812) is using the port, not "
                                                  "one of yours. ")
                                   + kProbes + QStringLiteral(" ") + kRuleFor6001 + QStringLiteral("\n\n") + kWhoHolds;
// When the holder's name is known, the lsof hint is left out.
const QString kModemManager = QStringLiteral("ModemManager (process 812) is using the port. ") + kProbes
                              + QStringLiteral(" ") + kSwitchOff;
const QString kModemManagerFtdi = QStringLiteral("ModemManager (process 812) is using the port. ") + kProbes
                                  + QStringLiteral(" ") + kRuleFor6001;
const QString kBrltty = QStringLiteral(
    "brltty (process 812) is using the port. brltty, the service for Braille displays, takes USB serial "
    "adapters. Without a Braille display, remove it with\n\n    sudo apt remove brltty");
const QString kMinicom = QStringLiteral(
    "minicom (process 812) is using the port. Close that program, or choose another port.");
// Expected when the descriptor search finds a holder's number but no name. A lock file's process
// without a name gives kSystemProcess instead.
const QString kUnnamedProcess = QStringLiteral(
    "Another program (process 812) is using the port. Close that program, or choose another port.");
// The search for the holder did not look at every process: no name, and
// nobody's program said to be the system's.
const QString kAnotherProgram = QStringLiteral(
    "Another program is using the port. Close that program, or choose another port.\n\n"
    "To see which program holds the port:\n\n    sudo lsof /dev/ttyUSB9");
// In these fixtures the holder search reports process 4242 and the lock files report 812.
const QString kHolderModemManager = QStringLiteral("ModemManager (process 4242) is using the port. ") + kProbes
                                    + QStringLiteral(" ") + kSwitchOff;
// Expected when the user may not write the USB device node and no installed rule is found.
const QString kUsbNodeNotWritable = QStringLiteral(
    "Kestrow may not write to the adapter's USB device /dev/bus/usb/001/005. The Kestrow package installs "
    "a udev rule that gives FTDI adapters to the user at the computer; for a Kestrow you built yourself, put "
    "this line in /etc/udev/rules.d/70-kestrow-ftdi.rules and plug the adapter in again:\n\n"
    "SUBSYSTEM==\"usb\", ENV{DEVTYPE}==\"usb_device\", ATTR{idVendor}==\"0403\", TAG+=\"uaccess\"");
// Expected instead when a rule file is found in one of the udev rule folders.
const QString kUsbNodeReplug = QStringLiteral(
    "Kestrow may not write to the adapter's USB device /dev/bus/usb/001/005. Kestrow's udev rule gives the "
    "adapter to the user at the computer when it is plugged in: unplug the adapter and plug it in again.");
// Expected when the USB node is writable or its mode unknown, the serial driver is ftdi_sio, and
// that driver has made a port of the adapter.
const QString kHeldByFtdiSio = QStringLiteral(
    "The kernel's serial driver ftdi_sio holds the adapter: it is the serial port ttyUSB9 in the port list. "
    "Choose ttyUSB9, or free the adapter for D2XX with\n\n    sudo rmmod ftdi_sio\n\n"
    "This takes away every FTDI serial port, not only ttyUSB9, until an FTDI adapter is plugged in again or "
    "the computer is restarted.");

// The fields are the user id, the primary group id and the groups the process holds: uid 1000,
// group 1000, groups 1000 and 24, but not 20.
Identity anna()
{
    return {1000, 1000, {1000, 24}};
}

// Facts for a node whose stat succeeded (the first field, known), with its owner, group and mode.
NodeFacts node(uint uid, uint gid, uint mode)
{
    return {true, uid, gid, mode};
}

// anna's failed open of /dev/ttyUSB9 (root:dialout 0660), as the databases
// describe her when nothing else is said.
PortOpenFacts deniedAnna()
{
    // Her groups (1000 and 24) do not include the node's group 20, and the others bits are zero,
    // so the mode alone denies her. The lock, holder and USB fields keep their defaults.
    PortOpenFacts f;
    f.openError = EACCES;
    f.devicePath = QStringLiteral("/dev/ttyUSB9");
    f.self = anna();
    f.ownPid = 500;
    f.userKnown = true;
    f.userName = QStringLiteral("anna");
    f.userPrimaryGid = 1000;
    f.node = node(0, 20, 0660);
    f.ownerName = QStringLiteral("root");
    f.groupName = QStringLiteral("dialout");
    return f;
}

// Only the error, the path and the caller are set, with no user or node facts, so any cause has to
// come from the lock, holder or device-id fields that the rows add.
PortOpenFacts failedWith(int error)
{
    PortOpenFacts f;
    f.openError = error;
    f.devicePath = QStringLiteral("/dev/ttyUSB9");
    f.self = anna();
    f.ownPid = 500;
    return f;
}

// A node made by the test has the test's group, which is root's (gid 0)
// where the suite runs as root: a group never given as advice. It gets
// dialout's number (20) then.
bool giveUsableGroup(const QByteArray &node)
{
    // Setup fails if the node cannot be stat'ed.
    struct stat st {};
    if (::stat(node.constData(), &st) != 0)
        return false;
    // uid_t(-1) tells chown to leave the owner as it is, so only the group changes to 20. A group
    // other than 0 is kept unchanged.
    return st.st_gid != 0 || ::chown(node.constData(), uid_t(-1), 20) == 0;
}

// A fake system root under /dev/shm: files, folders, links and FIFOs made
// from one line each ("path=text", "path/" for a folder, "path->target",
// "path|" for a FIFO); paths are relative to the root.
class FakeRoot
{
public:
    // QTemporaryDir replaces the trailing XXXXXX with a unique name, and removes the folder with
    // everything in it when the FakeRoot is destroyed.
    FakeRoot()
        : m_dir(QStringLiteral("/dev/shm/kestrow-openfailure-XXXXXX"))
    {
    }
    bool valid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString at(const QString &relative) const { return m_dir.path() + QLatin1Char('/') + relative; }

    // Stops at the first line that fails and returns false; entries made before that line stay on
    // disk.
    bool make(const QStringList &lines)
    {
        for (const QString &line : lines) {
            if (!makeOne(line))
                return false;
        }
        return true;
    }

private:
    // The markers are tried in a fixed order: "->" first, then "=", then a trailing "/" or "|". So
    // "proc/4242/fd/7->/dev/ttyUSB9" becomes a link, "proc/4242/fd=" an empty file, and
    // "var/lock/LCK..ttyUSB9/" a folder. A line with no marker becomes an empty file named by the
    // whole line.
    bool makeOne(const QString &line)
    {
        QString relative = line;
        QString text;
        QString target;
        enum { File, Folder, Link, Fifo } kind = File;
        // The marker must come after position 0, so a line that starts with "->" or "=" is not
        // split there.
        if (const qsizetype arrow = line.indexOf(QLatin1String("->")); arrow > 0) {
            kind = Link;
            relative = line.left(arrow);
            target = line.mid(arrow + 2);
        } else if (const qsizetype equals = line.indexOf(QLatin1Char('=')); equals > 0) {
            relative = line.left(equals);
            text = line.mid(equals + 1);
        } else if (line.endsWith(QLatin1Char('/'))) {
            kind = Folder;
        } else if (line.endsWith(QLatin1Char('|'))) {
            kind = Fifo;
            // Only the FIFO marker is removed. A folder keeps its trailing slash in the path,
            // which mkpath accepts.
            relative.chop(1);
        }
        const QString full = at(relative);
        // For a folder the path itself is made; for anything else its parent is made, so deep
        // paths need no separate folder lines. mkpath also succeeds when the folder already
        // exists.
        if (!QDir().mkpath(kind == Folder ? full : QFileInfo(full).path()))
            return false;
        switch (kind) {
        case Folder:
            return true;
        case Link:
            // The target is stored as written. An absolute target such as /dev/ttyUSB9 names the
            // real path, not one under the fake root, while a relative target resolves from the
            // link's own folder.
            return QFile::link(target, full);
        case Fifo:
            // Opening a FIFO for reading blocks until a writer opens it. Rows that use one expect
            // no cause from the reader, and the test only finishes if the reader does not wait on
            // it.
            return ::mkfifo(QFile::encodeName(full).constData(), 0644) == 0;
        case File:
            break;
        }
        QFile file(full);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        // Specs write a newline as the two characters backslash and n, so each spec fits on one
        // line; they become real newlines only here.
        text.replace(QLatin1String("\\n"), QLatin1String("\n"));
        // A short write makes the line fail.
        return file.write(text.toUtf8()) == text.toUtf8().size();
    }

    QTemporaryDir m_dir;
};

} // namespace

class TestOpenFailure : public QObject {
    Q_OBJECT

private slots:
    // The holder search keeps to a budget of real time; a unit test reads
    // its fake folders on a clock that does not move, so a thread kept from
    // a processor (a CPU quota) never cuts a search short. The budget's own
    // test runs it on a clock of its own.
    void init() { engine::SetDiagnosisClock([] { return qint64(0); }); }
    // Setting an empty function after every test function means a clock installed by one test does
    // not carry over into the next.
    void cleanup() { engine::SetDiagnosisClock({}); }
    void portCauses_data();
    void portCauses();
    void adapterCauses_data();
    void adapterCauses();
    void modeAsTheKernelReadsIt_data();
    void modeAsTheKernelReadsIt();
    void portFactsFromTheSystem_data();
    void portFactsFromTheSystem();
    void adapterFactsFromTheSystem_data();
    void adapterFactsFromTheSystem();
    void accessListLeavesTheModeUnsaid();
    void everyTextInFourLanguages();
    void causesInTheUsersLanguage_data();
    void causesInTheUsersLanguage();
    void holderSearchWithinItsBudget_data();
    void holderSearchWithinItsBudget();
    void noHubsStringsRead();
};

// Each row is made by editing one f and copying it into the row, so a row keeps every edit since
// the last reset to deniedAnna or failedWith. For example, the 0640 row still has the 0600 row's
// facts except the node.
void TestOpenFailure::portCauses_data()
{
    QTest::addColumn<PortOpenFacts>("facts");
    QTest::addColumn<QString>("cause");

    QTest::newRow("not in the port's group") << deniedAnna() << kNotInDialout;
    PortOpenFacts f = deniedAnna();
    // The database lists her, but the process groups still lack 20, which the text reads as a
    // membership added after she logged in.
    f.groupMembers = {QStringLiteral("bob"), QStringLiteral("anna")};
    QTest::newRow("in the group since logging in") << f << kJoinedSinceLogin;
    f = deniedAnna();
    // A database primary group equal to the node's group counts the same way.
    f.userPrimaryGid = 20;
    QTest::newRow("the group is her own since logging in") << f << kJoinedSinceLogin;
    f = deniedAnna();
    f.node = node(0, 0, 0600);
    QTest::newRow("only the owner may") << f << kOnlyRoot;
    // Read alone is not enough, because the open needs both read and write, so 0640 gives the same
    // text as 0600.
    f.node = node(0, 20, 0640);
    QTest::newRow("the group may only read") << f << kOnlyRoot;
    // She owns the node, but the owner bits are empty while the group bits are set; no advice
    // fits, so the cause is empty.
    f.node = node(1000, 20, 0060);
    QTest::newRow("her own node without her bits") << f << QString();
    // 0666 lets everyone in, so the denial came from something the mode does not show, and no
    // cause is named.
    f.node = node(0, 20, 0666);
    QTest::newRow("the mode lets her: denied by something else") << f << QString();
    f = deniedAnna();
    // With uid 0 and no groups, the expected empty text holds whatever the mode says.
    f.self = {0, 0, {}};
    QTest::newRow("root is never denied by the mode") << f << QString();
    f = deniedAnna();
    // With the node's mode unknown, nothing is said.
    f.node.known = false;
    QTest::newRow("the node's mode not known") << f << QString();
    f = deniedAnna();
    f.userKnown = false;
    f.userName.clear();
    QTest::newRow("her name not in the user database") << f << QString();
    f = deniedAnna();
    f.groupName.clear();
    QTest::newRow("the group not in the group database") << f << QString();
    f = deniedAnna();
    // A group name with a separator and a space, or a user name starting with a dash, does not go
    // into the usermod advice; the row expects no text at all.
    f.groupName = QStringLiteral("dial;rm -rf");
    QTest::newRow("a group name no command may hold") << f << QString();
    f = deniedAnna();
    f.userName = QStringLiteral("-oanna");
    QTest::newRow("a user name taken for an option") << f << QString();
    f = deniedAnna();
    f.node = node(0, 0, 0600);
    // The owner-only text names the owner, so without that name there is no text.
    f.ownerName.clear();
    QTest::newRow("the owner not in the user database") << f << QString();

    // Groups that are never advice: she is in neither.
    f = deniedAnna();
    // Root's group, gid 0, gets the do-not-join text even though the group bits allow read and
    // write.
    f.node = node(0, 0, 0660);
    f.groupName = QStringLiteral("root");
    QTest::newRow("the group root") << f << kOnlyRootAndGroupRoot;
    // Being listed in root does not turn this into the log-out text.
    f.groupMembers = {QStringLiteral("anna")};
    QTest::newRow("the group root, she in it since logging in") << f << kOnlyRootAndGroupRoot;
    f = deniedAnna();
    // With gid 65534 named nogroup and overflowGid at its default, the do-not-join text comes out.
    f.node = node(65534, 65534, 0660);
    f.ownerName = QStringLiteral("nobody");
    f.groupName = QStringLiteral("nogroup");
    QTest::newRow("the overflow group") << f << kOnlyNobodyAndNogroup;
    f.overflowGid = 4294967294u;
    f.groupName = QStringLiteral("kvm");
    f.node.gid = 4294967294u;
    // Once overflowGid is set, a node group equal to it gets the do-not-join text under whatever
    // name the database gives that number, here kvm. The owner name nobody carries over from the
    // row before.
    QTest::newRow("a machine's own overflow group")
        << f
        << QStringLiteral("Only the user nobody and members of the group kvm may use /dev/ttyUSB9. Joining kvm is "
                          "not the way: who may use a port is decided by the system's udev rules.");
    f = deniedAnna();
    // The loop below keeps gid 27 and changes only the name, and each of the four names gets the
    // do-not-join text.
    f.node = node(0, 27, 0660);
    f.groupName = QStringLiteral("sudo");
    QTest::newRow("the administrators' group sudo") << f << kOnlyRootAndGroupSudo;
    for (const char *administrators : {"wheel", "admin", "adm"}) {
        f.groupName = QString::fromLatin1(administrators);
        const QString text = QStringLiteral("Only the user root and members of the group %1 may use /dev/ttyUSB9. "
                                            "Joining %1 is not the way: who may use a port is decided by the "
                                            "system's udev rules.")
                                 .arg(QLatin1String(administrators));
        // The tag is built from the name so that the three rows made in the loop stay distinct.
        QTest::newRow(qPrintable(QStringLiteral("the administrators' group %1").arg(QLatin1String(administrators))))
            << f << text;
    }
    f = deniedAnna();
    // The group is root, but the owner lacks the bits too, so there is nothing to suggest.
    f.node = node(1001, 0, 0060);
    f.ownerName = QStringLiteral("bob");
    f.groupName = QStringLiteral("root");
    QTest::newRow("the group root and an owner who may not") << f << QString();
    f = deniedAnna();
    // Gid 0 without a name gives no text.
    f.node = node(0, 0, 0660);
    f.groupName.clear();
    QTest::newRow("gid 0 without a name") << f << QString();

    // An error of 0 with a lock pid: the lock-file rows set only lock and id fields.
    f = failedWith(0);
    f.lockPid = 812;
    f.lockProgram = QStringLiteral("ModemManager");
    QTest::newRow("the lock file names ModemManager") << f << kModemManager;
    f.lockProgram = QStringLiteral("brltty");
    QTest::newRow("the lock file names brltty") << f << kBrltty;
    f.lockProgram = QStringLiteral("minicom");
    QTest::newRow("the lock file names another program") << f << kMinicom;
    f.lockProgram = QStringLiteral("ModemManager");
    // With both ids known, the ModemManager text carries the udev rule in place of the switch-off
    // command.
    f.usbVendorId = QStringLiteral("0403");
    f.usbProductId = QStringLiteral("6001");
    QTest::newRow("the lock file names ModemManager, the adapter's ids known") << f << kModemManagerFtdi;
    // A lock pid without a program name is put down to the system, with the number shown.
    f.lockProgram.clear();
    QTest::newRow("the lock's process of the system, the adapter's ids known") << f << kSystemProcessFtdi;
    f.usbVendorId.clear();
    f.usbProductId.clear();
    QTest::newRow("the lock's process without a name to be seen") << f << kSystemProcess;
    // Without a lock pid, an error of 0 gives nothing.
    QTest::newRow("no live process holds the lock") << failedWith(0) << QString();

    f = failedWith(EBUSY);
    f.holderPid = 4242;
    f.holderProgram = QStringLiteral("ModemManager");
    QTest::newRow("held exclusively by a program seen") << f << kHolderModemManager;
    // A holder number without a name gives the generic text with the number.
    f.holderPid = 812;
    f.holderProgram.clear();
    QTest::newRow("held by a process of hers without its name") << f << kUnnamedProcess;
    // EBUSY with no holder found, and the search not cut short, is put down to a program of the
    // system.
    QTest::newRow("held exclusively by a program not seen") << failedWith(EBUSY) << kSystemHolds;
    f = failedWith(EBUSY);
    f.usbVendorId = QStringLiteral("0403");
    f.usbProductId = QStringLiteral("6001");
    QTest::newRow("held by a program not seen, the adapter's ids known") << f << kSystemHoldsFtdi;
    f.usbProductId.clear();
    QTest::newRow("held by a program not seen, only the vendor known") << f << kSystemHolds;
    f = failedWith(EBUSY);
    // A search cut short names no one and does not say the holder is the system's; it keeps the
    // lsof hint.
    f.holderSearchCut = true;
    QTest::newRow("held, the search cut short") << f << kAnotherProgram;
    f = failedWith(EBUSY);
    // The space in the path keeps the lsof command and its blank line out of the text; the rest is
    // unchanged.
    f.devicePath = QStringLiteral("/dev/tty USB9");
    QTest::newRow("held, a path no command may hold")
        << f
        << QStringLiteral("A program of the system is using the port, not one of yours. ") + kProbes
               + QStringLiteral(" ") + kSwitchOff;

    // Neither ENOENT nor EIO has a cause of its own.
    QTest::newRow("no such device") << failedWith(ENOENT) << QString();
    QTest::newRow("an input/output error") << failedWith(EIO) << QString();
    // The same facts that give kNotInDialout under EACCES give nothing under EIO.
    f = deniedAnna();
    f.openError = EIO;
    QTest::newRow("another error on a node she may not use") << f << QString();
}

void TestOpenFailure::portCauses()
{
    QFETCH(PortOpenFacts, facts);
    QFETCH(QString, cause);
    QCOMPARE(engine::PortOpenCause(facts, Language::English), cause);
}

// As in portCauses_data, each row copies f with every edit made so far.
void TestOpenFailure::adapterCauses_data()
{
    QTest::addColumn<AdapterOpenFacts>("facts");
    QTest::addColumn<QString>("cause");

    AdapterOpenFacts f;
    f.self = anna();
    f.found = true;
    f.usbNodePath = QStringLiteral("/dev/bus/usb/001/005");
    // Root owns the node with 0664, so she falls under others and may only read.
    f.usbNode = node(0, 0, 0664);
    QTest::newRow("the USB node only root may write") << f << kUsbNodeNotWritable;
    // The not-writable text takes precedence over the serial driver.
    f.serialDriver = QStringLiteral("ftdi_sio");
    f.serialPort = QStringLiteral("ttyUSB9");
    QTest::newRow("not writable, and ftdi_sio has it") << f << kUsbNodeNotWritable;
    f.udevRuleInstalled = true;
    QTest::newRow("not writable, the rule installed") << f << kUsbNodeReplug;
    f.udevRuleInstalled = false;
    // Group 1000 with read and write makes the node writable for her, which brings out the driver
    // text.
    f.usbNode = node(0, 1000, 0664);
    QTest::newRow("writable, and ftdi_sio has it") << f << kHeldByFtdiSio;
    // A node of unknown mode does not hold back the driver text.
    f.usbNode.known = false;
    QTest::newRow("ftdi_sio has it, the node's mode not known") << f << kHeldByFtdiSio;
    f.usbNode = node(0, 1000, 0664);
    // A driver other than ftdi_sio gives no cause.
    f.serialDriver = QStringLiteral("usbfs");
    QTest::newRow("another driver") << f << QString();
    f.serialDriver = QStringLiteral("ftdi_sio");
    // Without the port's name there is no port to point her to, and no cause.
    f.serialPort.clear();
    QTest::newRow("ftdi_sio without a serial port") << f << QString();
    // found set to false gives nothing, even with every other field still set.
    f.found = false;
    QTest::newRow("not found in the system") << f << QString();
}

void TestOpenFailure::adapterCauses()
{
    QFETCH(AdapterOpenFacts, facts);
    QFETCH(QString, cause);
    QCOMPARE(engine::AdapterOpenCause(facts, Language::English), cause);
}

// The rows expect the order the kernel uses: the owner class when the uid matches, otherwise the
// group class when any of her groups matches, otherwise others. Only that one class's read and
// write bits count.
void TestOpenFailure::modeAsTheKernelReadsIt_data()
{
    QTest::addColumn<uint>("uid");
    QTest::addColumn<uint>("gid");
    QTest::addColumn<uint>("mode");
    QTest::addColumn<bool>("may");

    // anna is 1000, in her group 1000 and in group 24.
    QTest::newRow("owner with rw") << 1000u << 5u << 0600u << true;
    // Gid 1000 is her primary group and has read and write, yet she is the owner and the owner
    // bits are empty, so she is denied.
    QTest::newRow("owner without, group with") << 1000u << 1000u << 0060u << false;
    QTest::newRow("her primary group") << 0u << 1000u << 0660u << true;
    QTest::newRow("her supplementary group") << 0u << 24u << 0660u << true;
    QTest::newRow("group read only") << 0u << 24u << 0640u << false;
    // She is in group 24, whose bits are empty; the others' read and write bits are not consulted
    // for a member.
    QTest::newRow("member, others may but the group may not") << 0u << 24u << 0606u << false;
    QTest::newRow("others may") << 0u << 20u << 0666u << true;
    // Write permission alone fails, because both read and write are needed.
    QTest::newRow("others write only") << 0u << 20u << 0662u << false;
}

void TestOpenFailure::modeAsTheKernelReadsIt()
{
    QFETCH(uint, uid);
    QFETCH(uint, gid);
    QFETCH(uint, mode);
    QFETCH(bool, may);
    QCOMPARE(engine::MayReadAndWrite(node(uid, gid, mode), anna()), may);
}

// Each row runs against a fresh fake root holding the node with the row's mode and the row's
// specs; the device path and error go to ReadPortOpenFacts as given.
void TestOpenFailure::portFactsFromTheSystem_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<int>("error");
    // The node's mode; its owner and group are the test's own user and
    // group, called "root" and "dialout" in the databases below (@O, @G),
    // and anna (@A) is neither.
    QTest::addColumn<uint>("mode");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("cause");

    const QString passwd = QStringLiteral("etc/passwd=root:x:@O:@O:root:/root:/bin/bash\\n"
                                          "anna:x:@A:@A:Anna:/home/anna:/bin/bash\\n");
    // The line ends at the member field, so rows append "\\n" for no members or "bob,anna\\n" for
    // two.
    const QString group = QStringLiteral("etc/group=users:x:100:\\ndialout:x:@G:");
    const QString tty = QStringLiteral("/dev/ttyUSB9");
    const QString modemManager = QStringLiteral("proc/812/comm=ModemManager\\n");
    // ttyUSB9 in sysfs: the port of interface 1.0 of the FT232R 1-1.
    const QString usb = QStringLiteral("sys/devices/pci0000:00/usb1/1-1/");
    // The tty's device link climbs three folders, from sys/class/tty/ttyUSB9 up to sys, and lands
    // on the interface folder inside the fake root. The ids sit in the device folder one level
    // above the interface.
    const QStringList ftdiSysfs{
        QStringLiteral("sys/class/tty/ttyUSB9/device->../../../devices/pci0000:00/usb1/1-1/1-1:1.0/ttyUSB9"),
        usb + QStringLiteral("1-1:1.0/ttyUSB9/"), usb + QStringLiteral("1-1:1.0/bInterfaceNumber=00\\n"),
        usb + QStringLiteral("idVendor=0403\\n"), usb + QStringLiteral("idProduct=6001\\n")};

    QTest::newRow("not in the group") << tty << EACCES << 0660u << QStringList{passwd, group + "\\n"}
                                      << kNotInDialout;
    QTest::newRow("in the database's group, not in the process's")
        << tty << EACCES << 0660u << QStringList{passwd, group + "bob,anna\\n"} << kJoinedSinceLogin;
    QTest::newRow("only the owner") << tty << EACCES << 0600u << QStringList{passwd, group + "\\n"} << kOnlyRoot;
    // When the kernel's overflow gid file names the node's group, the advice becomes the
    // do-not-join text, with the owner name read from passwd.
    QTest::newRow("the kernel's overflow group")
        << tty << EACCES << 0660u
        << QStringList{passwd, group + "\\n", QStringLiteral("proc/sys/kernel/overflowgid=@G\\n")}
        << QStringLiteral("Only the user root and members of the group dialout may use /dev/ttyUSB9. Joining "
                          "dialout is not the way: who may use a port is decided by the system's udev rules.");
    // "@Gx" becomes the group number followed by x, which does not parse, so the file is ignored
    // and the ordinary advice stays.
    QTest::newRow("an overflow group of garbage")
        << tty << EACCES << 0660u
        << QStringList{passwd, group + "\\n", QStringLiteral("proc/sys/kernel/overflowgid=@Gx\\n")}
        << kNotInDialout;
    QTest::newRow("no group database") << tty << EACCES << 0660u << QStringList{passwd} << QString();
    QTest::newRow("the group not in its database")
        << tty << EACCES << 0660u << QStringList{passwd, QStringLiteral("etc/group=users:x:100:anna\\n")}
        << QString();
    // This passwd holds only root, and the group spec here has no newline after it.
    QTest::newRow("anna not in the user database")
        << tty << EACCES << 0660u << QStringList{QStringLiteral("etc/passwd=root:x:@O:@O::/:/bin/sh\\n"), group}
        << QString();
    // A uid of 12ab and lines of empty fields are not taken as users.
    QTest::newRow("a user database of garbage")
        << tty << EACCES << 0660u << QStringList{QStringLiteral("etc/passwd=anna:x:12ab:x\\n::::\\n:\\n"), group}
        << QString();
    QTest::newRow("the group database a FIFO")
        << tty << EACCES << 0660u << QStringList{passwd, QStringLiteral("etc/group|")} << QString();
    // ttyUSB8 was never made, so there is no node to stat.
    QTest::newRow("the node gone") << QStringLiteral("/dev/ttyUSB8") << EACCES << 0660u
                                   << QStringList{passwd, group} << QString();
    // Only absolute device paths are looked up.
    QTest::newRow("a relative path is not looked up")
        << QStringLiteral("dev/ttyUSB9") << EACCES << 0660u << QStringList{passwd, group} << QString();

    // The lock's first line holds the pid, and the fake proc/812/comm holds the name the text
    // shows.
    QTest::newRow("Qt's lock file of ModemManager")
        << tty << 0 << 0660u
        << QStringList{QStringLiteral("var/lock/LCK..ttyUSB9=812\\nModemManager\\nhost\\n"), modemManager}
        << kModemManager;
    // The pid may be padded with leading spaces.
    QTest::newRow("a ten-column lock file")
        << tty << 0 << 0660u << QStringList{QStringLiteral("var/lock/LCK..ttyUSB9=       812\\n"), modemManager}
        << kModemManager;
    // A port under /dev gets its lock name by dropping /dev/ and turning each further slash into
    // an underscore, so /dev/serial/by-id/usb-x gives LCK..serial_by-id_usb-x.
    QTest::newRow("the lock of a path's port")
        << QStringLiteral("/dev/serial/by-id/usb-x") << 0 << 0660u
        << QStringList{QStringLiteral("var/lock/LCK..serial_by-id_usb-x=812\\n"), modemManager} << kModemManager;
    // The lock names 813, which has no proc folder, so no live process holds it.
    QTest::newRow("the lock's process gone")
        << tty << 0 << 0660u << QStringList{QStringLiteral("var/lock/LCK..ttyUSB9=813\\n"), modemManager}
        << QString();
    // The suite's user can read any comm: a folder in its place is one this
    // user may not read.
    QTest::newRow("the lock's process without its name")
        << tty << 0 << 0660u << QStringList{QStringLiteral("var/lock/LCK..ttyUSB9=812\\n"), QStringLiteral("proc/812/")}
        << kSystemProcess;
    // comm made as a folder cannot be read as text, so the name is missing, but the ids reached
    // through the tty link still bring in the udev rule.
    QTest::newRow("the lock's process's name not to be read, the adapter in sysfs")
        << tty << 0 << 0660u
        << QStringList{QStringLiteral("var/lock/LCK..ttyUSB9=812\\n"), QStringLiteral("proc/812/comm/")} + ftdiSysfs
        << kSystemProcessFtdi;
    QTest::newRow("Qt's lock file of ModemManager, the adapter in sysfs")
        << tty << 0 << 0660u << QStringList{QStringLiteral("var/lock/LCK..ttyUSB9=812\\n"), modemManager} + ftdiSysfs
        << kModemManagerFtdi;
    // Trailing letters make the pid invalid; the next rows refuse 0, a path, and the program's own
    // pid 500 as well.
    QTest::newRow("a lock file of garbage")
        << tty << 0 << 0660u << QStringList{QStringLiteral("var/lock/LCK..ttyUSB9=812abc\\n"), modemManager}
        << QString();
    QTest::newRow("a lock file naming process 0")
        << tty << 0 << 0660u << QStringList{QStringLiteral("var/lock/LCK..ttyUSB9=0\\n"), QStringLiteral("proc/0/comm=init\\n")}
        << QString();
    QTest::newRow("a lock file naming a path")
        << tty << 0 << 0660u << QStringList{QStringLiteral("var/lock/LCK..ttyUSB9=../812\\n"), modemManager}
        << QString();
    QTest::newRow("a lock file naming this process")
        << tty << 0 << 0660u << QStringList{QStringLiteral("var/lock/LCK..ttyUSB9=500\\n"), QStringLiteral("proc/500/comm=kestrow\\n")}
        << QString();
    // A lock that is a FIFO, or in the next row a folder, gives nothing.
    QTest::newRow("the lock file a FIFO")
        << tty << 0 << 0660u << QStringList{QStringLiteral("var/lock/LCK..ttyUSB9|"), modemManager} << QString();
    QTest::newRow("the lock file a folder")
        << tty << 0 << 0660u << QStringList{QStringLiteral("var/lock/LCK..ttyUSB9/"), modemManager} << QString();
    // Joined without care, LCK.. plus ../../etc/x would climb through the folder LCK..../ out of
    // var/lock to var/etc/x, where pid 812 sits. The row expects no cause.
    QTest::newRow("a port name with ../ stays in the lock folder")
        << QStringLiteral("/dev/../../etc/x") << 0 << 0660u
        << QStringList{QStringLiteral("var/lock/LCK..../"), QStringLiteral("var/etc/x=812\\n"), modemManager}
        << QString();
    // The tab in the process name is shown as a question mark.
    QTest::newRow("a process name that is not text")
        << tty << 0 << 0660u
        << QStringList{QStringLiteral("var/lock/LCK..ttyUSB9=812\\n"), QStringLiteral("proc/812/comm=mini\tcom\\n")}
        << QStringLiteral("mini?com (process 812) is using the port. Close that program, or choose another port.");

    // Only a descriptor linking exactly to the device counts; /dev/null and /dev/ttyUSB90 do not.
    QTest::newRow("held by a process seen")
        << tty << EBUSY << 0660u
        << QStringList{QStringLiteral("proc/4242/comm=ModemManager\\n"), QStringLiteral("proc/4242/fd/0->/dev/null"),
                       QStringLiteral("proc/4242/fd/7->/dev/ttyUSB9"), QStringLiteral("proc/77/fd/1->/dev/ttyUSB90")}
        << kHolderModemManager;
    // The only held device is /dev/ttyUSB90, which does not match, so no holder is found and the
    // system is named.
    QTest::newRow("held by no process seen")
        << tty << EBUSY << 0660u
        << QStringList{QStringLiteral("proc/77/comm=bash\\n"), QStringLiteral("proc/77/fd/1->/dev/ttyUSB90"),
                       QStringLiteral("proc/self->77")}
        << kSystemHolds;
    // A process of root: its descriptors are not to be read (a file in place
    // of its fd folder, which the suite's user could read otherwise).
    QTest::newRow("held by a process of root, the adapter in sysfs")
        << tty << EBUSY << 0660u
        << QStringList{QStringLiteral("proc/4242/comm=ModemManager\\n"), QStringLiteral("proc/4242/fd="),
                       QStringLiteral("proc/77/comm=bash\\n"), QStringLiteral("proc/77/fd/1->/dev/ttyUSB90")}
               + ftdiSysfs
        << kSystemHoldsFtdi;
    // Dropping the last spec removes idProduct, which leaves the vendor id alone and so the
    // switch-off text.
    QStringList noProduct = ftdiSysfs;
    noProduct.removeLast();
    QTest::newRow("held by a process of root, the adapter's product not in sysfs")
        << tty << EBUSY << 0660u << QStringList{QStringLiteral("proc/4242/fd=")} + noProduct << kSystemHolds;
    QStringList garbageIds = ftdiSysfs;
    // A five-digit product id gives the same text as a missing one.
    garbageIds.last() = usb + QStringLiteral("idProduct=60011\\n");
    QTest::newRow("held by a process of root, an id of garbage")
        << tty << EBUSY << 0660u << QStringList{QStringLiteral("proc/4242/fd=")} + garbageIds << kSystemHolds;
    // With no /proc at all, the result matches a cut search, not kSystemHolds.
    QTest::newRow("held, no /proc at all") << tty << EBUSY << 0660u << QStringList{} << kAnotherProgram;
}

void TestOpenFailure::portFactsFromTheSystem()
{
    QFETCH(QString, device);
    QFETCH(int, error);
    QFETCH(uint, mode);
    QFETCH(QStringList, files);
    QFETCH(QString, cause);

    FakeRoot root;
    QVERIFY2(root.valid(), "no folder under /dev/shm");
    // An empty regular file is made where the node goes; the rows depend on its owner, group and
    // mode.
    QVERIFY(root.make({QStringLiteral("dev/ttyUSB9=")}));
    const QByteArray node = QFile::encodeName(root.at(QStringLiteral("dev/ttyUSB9")));
    QVERIFY(giveUsableGroup(node));
    QCOMPARE(::chmod(node.constData(), mode), 0);
    struct stat st {};
    QCOMPARE(::stat(node.constData(), &st), 0);
    // Adding 1000 to the owner gives a uid that owns nothing here, and her only group is that same
    // number.
    const uint annaUid = st.st_uid + 1000;
    const Identity self{annaUid, annaUid, {annaUid}};
    // The placeholders are replaced in place on the fetched list before any file is made.
    for (QString &line : files) {
        line.replace(QLatin1String("@O"), QString::number(st.st_uid));
        line.replace(QLatin1String("@G"), QString::number(st.st_gid));
        line.replace(QLatin1String("@A"), QString::number(annaUid));
    }
    QVERIFY(root.make(files));

    // 500 is the program's own pid, the one that a lock naming 500 must not be blamed on.
    const PortOpenFacts facts = engine::ReadPortOpenFacts(root.path(), device, error, self, 500);
    QCOMPARE(engine::PortOpenCause(facts, Language::English), cause);
}

void TestOpenFailure::adapterFactsFromTheSystem_data()
{
    QTest::addColumn<QString>("serialNumber");
    QTest::addColumn<bool>("owner"); // the test's own user owns the USB node (mode 0644)
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("cause");

    const QString device = QStringLiteral("sys/devices/pci0000:00/usb1/1-1/");
    // The serial number, bus number and device number lead to the USB node: bus 1 and device 5
    // appear as /dev/bus/usb/001/005 in the texts. The vendor spec is last, so rows can replace it
    // through last().
    const QStringList adapter{device + QStringLiteral("serial=FTSIM001\\n"), device + QStringLiteral("busnum=1\\n"),
                              device + QStringLiteral("devnum=5\\n"),
                              QStringLiteral("sys/bus/usb/devices/1-1->../../../devices/pci0000:00/usb1/1-1"),
                              QStringLiteral("sys/bus/usb/devices/1-1:1.0->../../../devices/pci0000:00/usb1/1-1/1-1:1.0"),
                              device + QStringLiteral("1-1:1.0/"), device + QStringLiteral("idVendor=0403\\n")};
    // The last part of the link's target is ftdi_sio; the target folder itself is never made.
    const QString ftdiSio = QStringLiteral("sys/devices/pci0000:00/usb1/1-1/1-1:1.0/driver->../../../../../bus/usb-serial/drivers/ftdi_sio");
    const QString ttyUSB9 = device + QStringLiteral("1-1:1.0/ttyUSB9/");

    QTest::newRow("the USB node not writable") << QStringLiteral("FTSIM001") << false << adapter << kUsbNodeNotWritable;
    QTest::newRow("not writable, the package's rule installed")
        << QStringLiteral("FTSIM001") << false
        << adapter + QStringList{QStringLiteral("usr/lib/udev/rules.d/70-kestrow-ftdi.rules=# Kestrow\\n")}
        << kUsbNodeReplug;
    QTest::newRow("not writable, the rule installed by hand")
        << QStringLiteral("FTSIM001") << false
        << adapter + QStringList{QStringLiteral("etc/udev/rules.d/70-kestrow-ftdi.rules=# Kestrow\\n")}
        << kUsbNodeReplug;
    // A folder with the rule's name does not count as an installed rule.
    QTest::newRow("not writable, a folder in the rule's place")
        << QStringLiteral("FTSIM001") << false
        << adapter + QStringList{QStringLiteral("usr/lib/udev/rules.d/70-kestrow-ftdi.rules/")}
        << kUsbNodeNotWritable;
    // Owning the node makes it writable, so the driver text comes out.
    QTest::newRow("ftdi_sio made it ttyUSB9")
        << QStringLiteral("FTSIM001") << true << adapter + QStringList{ftdiSio, ttyUSB9} << kHeldByFtdiSio;
    QTest::newRow("another adapter's serial number")
        << QStringLiteral("FTSIM002") << true << adapter + QStringList{ftdiSio, ttyUSB9} << QString();
    QTest::newRow("no driver")
        << QStringLiteral("FTSIM001") << true << adapter + QStringList{ttyUSB9} << QString();
    // ttyUSB9x is not taken as a port name.
    QTest::newRow("a serial port name that is not one")
        << QStringLiteral("FTSIM001") << true
        << adapter + QStringList{ftdiSio, device + QStringLiteral("1-1:1.0/ttyUSB9x/")} << QString();
    QStringList garbage = adapter;
    // Index 1 is the busnum spec; a bus number that does not parse leaves no USB node and no
    // cause.
    garbage[1] = device + QStringLiteral("busnum=one\\n");
    QTest::newRow("a bus number of garbage")
        << QStringLiteral("FTSIM001") << false << garbage + QStringList{ftdiSio, ttyUSB9} << QString();
    QStringList fifo = adapter;
    // Index 0 is the serial-number spec.
    fifo[0] = device + QStringLiteral("serial|");
    QTest::newRow("a serial number file that is a FIFO")
        << QStringLiteral("FTSIM001") << false << fifo << QString();
    QStringList otherVendor = adapter;
    // Vendor 1a86 is not matched, even with the right serial number.
    otherVendor.last() = device + QStringLiteral("idVendor=1a86\\n");
    QTest::newRow("the serial number of a device not FTDI's")
        << QStringLiteral("FTSIM001") << true << otherVendor + QStringList{ftdiSio, ttyUSB9} << QString();
    // A second device with the same vendor and serial number makes the match ambiguous, so nothing
    // is said.
    QTest::newRow("two devices with the serial number")
        << QStringLiteral("FTSIM001") << false
        << adapter + QStringList{QStringLiteral("sys/bus/usb/devices/2-1/idVendor=0403\\n"),
                                 QStringLiteral("sys/bus/usb/devices/2-1/serial=FTSIM001\\n"),
                                 QStringLiteral("sys/bus/usb/devices/2-1/busnum=2\\n"),
                                 QStringLiteral("sys/bus/usb/devices/2-1/devnum=3\\n")}
        << QString();
    QTest::newRow("no sysfs") << QStringLiteral("FTSIM001") << false << QStringList{} << QString();
}

void TestOpenFailure::adapterFactsFromTheSystem()
{
    QFETCH(QString, serialNumber);
    QFETCH(bool, owner);
    QFETCH(QStringList, files);
    QFETCH(QString, cause);

    FakeRoot root;
    QVERIFY2(root.valid(), "no folder under /dev/shm");
    QVERIFY(root.make(files));
    QVERIFY(root.make({QStringLiteral("dev/bus/usb/001/005=")}));
    const QByteArray node = QFile::encodeName(root.at(QStringLiteral("dev/bus/usb/001/005")));
    // 0644 lets the owner write and no one else.
    QCOMPARE(::chmod(node.constData(), 0644), 0);
    struct stat st {};
    QCOMPARE(::stat(node.constData(), &st), 0);
    // With owner false the uid is 1000 above the node's owner, with no groups, so she falls under
    // others.
    const uint uid = owner ? st.st_uid : st.st_uid + 1000;
    const Identity self{uid, uid, {}};

    const AdapterOpenFacts facts = engine::ReadAdapterOpenFacts(root.path(), serialNumber, self);
    QCOMPARE(engine::AdapterOpenCause(facts, Language::English), cause);
}

// A node with an access list (as udev's uaccess gives the user at the
// computer) may let a user its mode does not: the mode tells nothing then,
// and the port's group is not named as the cause.
void TestOpenFailure::accessListLeavesTheModeUnsaid()
{
    FakeRoot root;
    QVERIFY2(root.valid(), "no folder under /dev/shm");
    QVERIFY(root.make({QStringLiteral("dev/ttyUSB9=")}));
    const QByteArray node = QFile::encodeName(root.at(QStringLiteral("dev/ttyUSB9")));
    QVERIFY(giveUsableGroup(node));
    QCOMPARE(::chmod(node.constData(), 0660), 0);
    struct stat st {};
    QCOMPARE(::stat(node.constData(), &st), 0);
    // anna is neither the node's owner nor in its group.
    const uint annaUid = st.st_uid + 1000;
    // Group dialout carries the node's group number, so the cause before the access list names
    // dialout.
    QVERIFY(root.make({QStringLiteral("etc/passwd=anna:x:%1:%1::/:/bin/sh\\n").arg(annaUid),
                       QStringLiteral("etc/group=dialout:x:%1:\\n").arg(st.st_gid)}));
    const Identity self{annaUid, annaUid, {annaUid}};
    const PortOpenFacts without = engine::ReadPortOpenFacts(root.path(), QStringLiteral("/dev/ttyUSB9"), EACCES, self, 500);
    QCOMPARE(engine::PortOpenCause(without, Language::English), kNotInDialout);

    // user::rw-, user:anna:rw-, group::rw-, mask::rw-, other::---
    const auto entry = [](quint16 tag, quint16 perm, quint32 id) {
        QByteArray e(8, '\0');
        qToLittleEndian(tag, e.data());
        qToLittleEndian(perm, e.data() + 2);
        qToLittleEndian(id, e.data() + 4);
        return e;
    };
    // The value is a four-byte header followed by five eight-byte entries of tag, permission and
    // id, all little-endian, in the order the comment above lists them.
    QByteArray acl(4, '\0');
    qToLittleEndian(quint32(2), acl.data());
    acl += entry(0x01, 6, 0xffffffffu) + entry(0x02, 6, annaUid) + entry(0x04, 6, 0xffffffffu)
           + entry(0x10, 6, 0xffffffffu) + entry(0x20, 0, 0xffffffffu);
    // Filesystems without access-list support refuse the attribute, so the test is skipped there
    // instead of failing.
    if (::setxattr(node.constData(), "system.posix_acl_access", acl.constData(), size_t(acl.size()), 0) != 0)
        QSKIP(qPrintable(QStringLiteral("no access list can be set under /dev/shm here: %1").arg(qt_error_string(errno))));
    const PortOpenFacts with = engine::ReadPortOpenFacts(root.path(), QStringLiteral("/dev/ttyUSB9"), EACCES, self, 500);
    // With an access list on the node, the reader marks the mode unknown, which gives no cause, as
    // in portCauses.
    QVERIFY(!with.node.known);
    QCOMPARE(engine::PortOpenCause(with, Language::English), QString());
}

namespace {

// The placeholders a pattern fills (%1 to %9).
QList<int> placeholders(const QString &pattern)
{
    // Each number counts once and the list is sorted, so order in the text does not matter: "%2 …
    // %1 … %2" gives [1, 2]. Only one digit is read, so %10 counts as %1.
    QList<int> found;
    for (qsizetype i = 0; i + 1 < pattern.size(); ++i) {
        if (pattern[i] == QLatin1Char('%') && pattern[i + 1] >= QLatin1Char('1') && pattern[i + 1] <= QLatin1Char('9')
            && !found.contains(pattern[i + 1].digitValue()))
            found.append(pattern[i + 1].digitValue());
    }
    std::sort(found.begin(), found.end());
    return found;
}

// The lines that are typed as they stand: commands (indented by four
// spaces) and udev rule lines.
QStringList typedLines(const QString &pattern)
{
    // A line counts when it starts with four spaces or contains ==" as udev match keys do.
    QStringList lines;
    for (const QString &line : pattern.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("    ")) || line.contains(QLatin1String("==\"")))
            lines.append(line);
    }
    return lines;
}

} // namespace

// Each text in English, French, German and Dutch: none missing, none left
// in English, each with the names and the commands its English one has.
void TestOpenFailure::everyTextInFourLanguages()
{
    // Pins the number of texts, so an added text is held to the same checks.
    QCOMPARE(texts::kOpenFailureWordsCount, 18);
    for (int i = 0; i < texts::kOpenFailureWordsCount; ++i) {
        const auto words = texts::OpenFailureWords(i);
        const QString english = texts::OpenFailurePattern(words, Language::English);
        QVERIFY2(!english.trimmed().isEmpty(), qPrintable(QStringLiteral("text %1 has no English").arg(i)));
        for (const auto &[language, name] : {std::pair{Language::French, "French"}, {Language::German, "German"},
                                             {Language::Dutch, "Dutch"}}) {
            const QString text = texts::OpenFailurePattern(words, language);
            const QString what = QStringLiteral("text %1 in %2: %3").arg(i).arg(QLatin1String(name), text);
            QVERIFY2(!text.trimmed().isEmpty(), qPrintable(what));
            // A text equal to the English one is taken as untranslated.
            QVERIFY2(text != english, qPrintable(what + QStringLiteral(" (left in English)")));
            QVERIFY2(placeholders(text) == placeholders(english), qPrintable(what + QStringLiteral(" (its names)")));
            QVERIFY2(typedLines(text) == typedLines(english), qPrintable(what + QStringLiteral(" (its commands)")));
        }
    }
}

void TestOpenFailure::causesInTheUsersLanguage_data()
{
    // Codes 0, 1, 2 and 4 give English, French, German and Dutch through texts::LanguageOf.
    QTest::addColumn<int>("language"); // as App.gLanguage has it
    QTest::addColumn<QString>("notInGroup");
    QTest::addColumn<QString>("heldBySystem");
    QTest::addColumn<QString>("heldBySerialDriver");

    // The rule line stays the same in every language.
    const QString rule = QStringLiteral(
        "ATTRS{idVendor}==\"0403\", ATTRS{idProduct}==\"6001\", ENV{ID_MM_DEVICE_IGNORE}=\"1\"");
    QTest::newRow("English")
        << 0 << kNotInDialout << kSystemHoldsFtdi << kHeldByFtdiSio;
    QTest::newRow("French")
        << 1
        << QStringLiteral("Seuls les membres du groupe dialout peuvent utiliser /dev/ttyUSB9, et anna n'en fait pas "
                          "partie. Ajoutez anna au groupe avec\n\n    sudo usermod -aG dialout anna\n\npuis fermez "
                          "la session et ouvrez-la à nouveau.")
        << QStringLiteral("Un programme du système utilise le port, pas un des vôtres. ModemManager essaie chaque "
                          "port série pendant quelques secondes après son branchement, à la recherche d'un modem: "
                          "attendez un instant et réessayez. Si ModemManager reprend le port à chaque fois, "
                          "tenez-le à l'écart de cet adaptateur avec cette ligne dans "
                          "/etc/udev/rules.d/70-kestrow-modemmanager.rules, puis rebranchez l'adaptateur:\n\n")
               + rule
               + QStringLiteral("\n\nou, si aucun modem n'est utilisé, arrêtez ModemManager pour de bon avec\n\n"
                                "    sudo systemctl disable --now ModemManager\n\n"
                                "Pour voir quel programme tient le port:\n\n    sudo lsof /dev/ttyUSB9")
        << QStringLiteral("Le pilote série ftdi_sio du noyau tient l'adaptateur: c'est le port série ttyUSB9 de la "
                          "liste des ports. Choisissez ttyUSB9, ou libérez l'adaptateur pour D2XX avec\n\n"
                          "    sudo rmmod ftdi_sio\n\nCela retire tous les ports série FTDI, pas seulement ttyUSB9, "
                          "jusqu'au prochain branchement d'un adaptateur FTDI ou au redémarrage de l'ordinateur.");
    QTest::newRow("German")
        << 2
        << QStringLiteral("Nur Mitglieder der Gruppe dialout dürfen /dev/ttyUSB9 benutzen, und anna gehört nicht "
                          "dazu. anna in die Gruppe aufnehmen mit\n\n    sudo usermod -aG dialout anna\n\ndann ab- "
                          "und wieder anmelden.")
        << QStringLiteral("Ein Programm des Systems benutzt die Schnittstelle, kein eigenes. ModemManager prüft "
                          "jede serielle Schnittstelle nach dem Einstecken einige Sekunden lang auf ein Modem: einen "
                          "Moment warten und es erneut versuchen. Belegt ModemManager die Schnittstelle immer "
                          "wieder, ihn mit dieser Zeile in /etc/udev/rules.d/70-kestrow-modemmanager.rules von "
                          "diesem Adapter fernhalten und den Adapter neu einstecken:\n\n")
               + rule
               + QStringLiteral("\n\noder, wenn kein Modem benutzt wird, ModemManager ganz abschalten mit\n\n"
                                "    sudo systemctl disable --now ModemManager\n\n"
                                "Welches Programm die Schnittstelle belegt, zeigt\n\n    sudo lsof /dev/ttyUSB9")
        << QStringLiteral("Der serielle Treiber ftdi_sio des Kernels belegt den Adapter: er ist die serielle "
                          "Schnittstelle ttyUSB9 in der Liste. ttyUSB9 wählen, oder den Adapter für D2XX freigeben "
                          "mit\n\n    sudo rmmod ftdi_sio\n\nDas entfernt alle seriellen FTDI-Schnittstellen, nicht "
                          "nur ttyUSB9, bis wieder ein FTDI-Adapter eingesteckt oder der Computer neu gestartet "
                          "wird.");
    QTest::newRow("Dutch")
        << 4
        << QStringLiteral("Alleen leden van de groep dialout mogen /dev/ttyUSB9 gebruiken, en anna is daar geen lid "
                          "van. Voeg anna aan de groep toe met\n\n    sudo usermod -aG dialout anna\n\nen meld u "
                          "daarna af en weer aan.")
        << QStringLiteral("Een programma van het systeem gebruikt de poort, niet een van uw eigen programma's. "
                          "ModemManager test elke seriële poort na het insteken enkele seconden op een modem: wacht "
                          "even en probeer het opnieuw. Blijft ModemManager de poort bezetten, houd hem dan weg van "
                          "deze adapter met deze regel in /etc/udev/rules.d/70-kestrow-modemmanager.rules en steek "
                          "de adapter opnieuw in:\n\n")
               + rule
               + QStringLiteral("\n\nof, als er geen modem wordt gebruikt, zet ModemManager uit met\n\n"
                                "    sudo systemctl disable --now ModemManager\n\n"
                                "Welk programma de poort bezet, toont\n\n    sudo lsof /dev/ttyUSB9")
        << QStringLiteral("Het seriële stuurprogramma ftdi_sio van de kernel bezet de adapter: het is de seriële "
                          "poort ttyUSB9 in de lijst. Kies ttyUSB9, of maak de adapter vrij voor D2XX met\n\n"
                          "    sudo rmmod ftdi_sio\n\nDit haalt alle seriële FTDI-poorten weg, niet alleen ttyUSB9, "
                          "tot er weer een FTDI-adapter wordt ingestoken of de computer opnieuw start.");
    // Any other code is English, as for every text of the program.
    QTest::newRow("Spanish asked for") << 3 << kNotInDialout << kSystemHoldsFtdi << kHeldByFtdiSio;
}

// The same facts put in words in each language: the causes, the advice and
// the words around the commands translated, the commands as typed.
void TestOpenFailure::causesInTheUsersLanguage()
{
    QFETCH(int, language);
    QFETCH(QString, notInGroup);
    QFETCH(QString, heldBySystem);
    QFETCH(QString, heldBySerialDriver);

    // The same fact builders as in portCauses; only the language changes from row to row.
    QCOMPARE(engine::PortOpenCause(deniedAnna(), texts::LanguageOf(language)), notInGroup);
    PortOpenFacts held = failedWith(EBUSY);
    held.usbVendorId = QStringLiteral("0403");
    held.usbProductId = QStringLiteral("6001");
    QCOMPARE(engine::PortOpenCause(held, texts::LanguageOf(language)), heldBySystem);
    AdapterOpenFacts adapter;
    adapter.self = anna();
    adapter.found = true;
    // Group 1000 with 0664 makes the node writable for her, so the serial-driver text is the one
    // chosen.
    adapter.usbNode = node(0, 1000, 0664);
    adapter.serialDriver = QStringLiteral("ftdi_sio");
    // No usbNodePath is set, and the driver text does not include one.
    adapter.serialPort = QStringLiteral("ttyUSB9");
    // Kept by a link, put in words when asked.
    QCOMPARE(engine::OpenFailureCause(adapter).text(texts::LanguageOf(language)), heldBySerialDriver);
}

void TestOpenFailure::holderSearchWithinItsBudget_data()
{
    QTest::addColumn<qint64>("nsPerReading"); // how far the fake clock moves each time it is read
    QTest::addColumn<qint64>("holder");
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("cut");

    QTest::newRow("time stands still: the holder is found") << qint64(0) << qint64(4242) << "ModemManager" << false;
    // 2,200 descriptors and processes at 1 µs each: 2.2 ms.
    QTest::newRow("a microsecond a reading: the holder is found")
        << qint64(1000) << qint64(4242) << "ModemManager" << false;
    // At 100 µs each the budget is spent long before the holder's turn.
    QTest::newRow("a tenth of a millisecond a reading: the search runs out")
        << qint64(100000) << qint64(0) << "" << true;
}

// The search for the holder of a busy port reads one link per descriptor of
// every process the user may see, on the window's thread: it keeps to its
// time budget, and when that runs out it names nobody. A fake /proc of 200
// processes with 10 descriptors each, none the port's, and then the
// holder's (the processes are looked at in the order of their numbers);
// the clock moves only when it is read.
void TestOpenFailure::holderSearchWithinItsBudget()
{
    QFETCH(qint64, nsPerReading);
    QFETCH(qint64, holder);
    QFETCH(QString, program);
    QFETCH(bool, cut);

    FakeRoot root;
    QVERIFY2(root.valid(), "no folder under /dev/shm");
    QStringList files;
    // Pids 100 to 299, each with ten descriptors linked to pseudo-terminals, none of them the
    // port.
    for (int pid = 100; pid < 300; ++pid) {
        files << QStringLiteral("proc/%1/comm=bash\\n").arg(pid);
        for (int fd = 0; fd < 10; ++fd)
            files << QStringLiteral("proc/%1/fd/%2->/dev/pts/%3").arg(pid).arg(fd).arg(fd);
    }
    // 4242 comes after all of them in numeric order, so the search has to get through every
    // earlier process first.
    files << QStringLiteral("proc/4242/comm=ModemManager\\n") << QStringLiteral("proc/4242/fd/7->/dev/ttyUSB9");
    QVERIFY(root.make(files));
    qint64 now = 0;
    // The clock captures now by reference and moves it on by nsPerReading each time it is read,
    // replacing the frozen clock set by init.
    engine::SetDiagnosisClock([&] { return now += nsPerReading; });
    // The guard resets the clock when the function exits, including the early return of a failed
    // QCOMPARE.
    const auto systemClock = qScopeGuard([] { engine::SetDiagnosisClock({}); });

    // A cut search leaves holderPid at 0 and the program empty, as the third row expects.
    const PortOpenFacts facts = engine::ReadPortOpenFacts(root.path(), QStringLiteral("/dev/ttyUSB9"), EBUSY, anna(), 500);

    QCOMPARE(facts.holderPid, holder);
    QCOMPARE(facts.holderProgram, program);
    QCOMPARE(facts.holderSearchCut, cut);
    // Cut short, the cause names no program and no process.
    const QString cause = engine::PortOpenCause(facts, Language::English);
    // The English text contains ModemManager and 4242 only when the holder was found.
    QCOMPARE(cause.contains(QLatin1String("ModemManager")), !cut);
    QCOMPARE(cause.contains(QLatin1String("4242")), !cut);
}

// The kernel reads a USB device's strings under the device's lock, which a
// hub holds for seconds while it sets up a device just plugged in: the
// reader looks at each device's vendor id first and reads the serial number
// only of FTDI's devices. Root hub, hub, the adapter and a mouse, as sysfs
// lists them; every file read, in order.
void TestOpenFailure::noHubsStringsRead()
{
    FakeRoot root;
    QVERIFY2(root.valid(), "no folder under /dev/shm");
    const QString devices = QStringLiteral("sys/bus/usb/devices/");
    // Every device has a serial file, including the hubs, and 1-1.2:1.0 is an interface folder
    // with no files.
    QVERIFY(root.make({devices + QStringLiteral("usb1/idVendor=1d6b\\n"),
                       devices + QStringLiteral("usb1/bDeviceClass=09\\n"),
                       devices + QStringLiteral("usb1/serial=0000:00:14.0\\n"),
                       devices + QStringLiteral("1-1/idVendor=05e3\\n"),
                       devices + QStringLiteral("1-1/bDeviceClass=09\\n"),
                       devices + QStringLiteral("1-1/serial=FTSIM001\\n"),
                       devices + QStringLiteral("1-1.2/idVendor=0403\\n"),
                       devices + QStringLiteral("1-1.2/bDeviceClass=00\\n"),
                       devices + QStringLiteral("1-1.2/serial=FTSIM001\\n"),
                       devices + QStringLiteral("1-1.2/busnum=1\\n"),
                       devices + QStringLiteral("1-1.2/devnum=5\\n"),
                       devices + QStringLiteral("1-1.3/idVendor=046d\\n"),
                       devices + QStringLiteral("1-1.3/serial=MOUSE1\\n"),
                       devices + QStringLiteral("1-1.2:1.0/")}));
    QStringList reads;
    // The root's path and the slash after it are stripped, so reads are compared as paths inside
    // the root.
    const qsizetype prefix = root.path().size() + 1;
    // The listener is given the full path of each file the reader reads.
    engine::SetReadListener([&](const QByteArray &path) { reads << QFile::decodeName(path).mid(prefix); });
    const auto nobodyListens = qScopeGuard([] { engine::SetReadListener({}); });

    const AdapterOpenFacts facts = engine::ReadAdapterOpenFacts(root.path(), QStringLiteral("FTSIM001"), anna());

    // Folders are visited in name order (1-1, 1-1.2, 1-1.3, usb1). serial is read only where
    // idVendor was 0403, bDeviceClass is never read, and the match's busnum and devnum come after
    // the scan. The interface folder appears nowhere.
    QCOMPARE(reads, QStringList({
                        QStringLiteral("sys/bus/usb/devices/1-1/idVendor"),
                        QStringLiteral("sys/bus/usb/devices/1-1.2/idVendor"),
                        QStringLiteral("sys/bus/usb/devices/1-1.2/serial"),
                        QStringLiteral("sys/bus/usb/devices/1-1.3/idVendor"),
                        QStringLiteral("sys/bus/usb/devices/usb1/idVendor"),
                        QStringLiteral("sys/bus/usb/devices/1-1.2/busnum"),
                        QStringLiteral("sys/bus/usb/devices/1-1.2/devnum"),
                    }));
    // The hub that says it is FTSIM001 too is not taken for a second one.
    QVERIFY(facts.found);
    // Bus 1 and device 5 are padded to three digits.
    QCOMPARE(facts.usbNodePath, QStringLiteral("/dev/bus/usb/001/005"));
}

// The moc include that follows is needed because the Q_OBJECT class is declared in this source
// file.
KESTROW_TEST_GUILESS_MAIN(TestOpenFailure)
#include "tst_openfailure.moc"
