#pragma once
#include "texts/Language.h"

#include <QString>

// Why a serial port or a USB adapter did not open, in the interface's four
// languages. Commands, paths, rule lines and program names stay as typed in
// every language; only the words around them are translated.
namespace texts {

// Every text of this kind, each a pattern with %1, %2, ... for the names it
// is given; one table holds them in the four languages.
enum class OpenFailureWords {
    NeedsGroup,            // %1 group, %2 port, %3 user
    NeedsNewLogin,         // %1 group, %2 port, %3 user
    OnlyForOwner,          // %1 owner, %2 port
    OnlyForOwnerAndGroup,  // %1 owner, %2 group, %3 port
    ProgramUsesPort,       // %1 program, %2 process id
    ProcessUsesPort,       // %1 process id
    AnotherProgramUsesPort,
    SystemProgramUsesPort,
    SystemProcessUsesPort, // %1 process id
    ModemManagerProbes,
    ModemManagerRule,      // %1 vendor id, %2 product id
    ModemManagerOff,
    WhoHoldsPort,          // %1 port
    RemoveBrltty,
    CloseOtherProgram,
    AdapterNodeNotWritable, // %1 USB device node
    AdapterNeedsReplug,     // %1 USB device node
    AdapterHeldBySerialDriver, // %1 driver, %2 serial port
};
constexpr int kOpenFailureWordsCount = int(OpenFailureWords::AdapterHeldBySerialDriver) + 1;

// The pattern of one text in one language.
QString OpenFailurePattern(OpenFailureWords words, Language language);

// The user is not in the group that may use the port.
QString PortNeedsGroupText(Language l, const QString &port, const QString &group, const QString &user);
// The user was added to that group after logging in.
QString PortNeedsNewLoginText(Language l, const QString &port, const QString &group, const QString &user);
// No group may use the port: only its owner.
QString PortOnlyForOwnerText(Language l, const QString &port, const QString &owner);
// Its owner and a group that is no advice (administrators, the overflow group).
QString PortOnlyForOwnerAndGroupText(Language l, const QString &port, const QString &owner, const QString &group);
// A program seen holding the port: its name (empty when not to be seen),
// `pid` 0 when no process is known at all.
QString PortInUseText(Language l, const QString &program, qint64 pid);
// A program that is not the user's holds the port; `pid` 0 when not known.
QString PortInUseBySystemText(Language l, qint64 pid);
QString ModemManagerProbesText(Language l);
// The lasting remedy: a udev rule for the adapter with these USB ids, or
// ModemManager switched off; without ids only the latter.
QString ModemManagerRuleText(Language l, const QString &vendorId, const QString &productId);
QString ModemManagerOffText(Language l);
QString WhoHoldsPortText(Language l, const QString &port);
QString RemoveBrlttyText(Language l);
QString CloseOtherProgramText(Language l);
// The adapter's USB device node is not writable for this user: the rule
// to install, or (where the rule is there) a replug.
QString AdapterNodeNotWritableText(Language l, const QString &node);
QString AdapterNeedsReplugText(Language l, const QString &node);
// A kernel serial driver holds the adapter and made a serial port of it.
QString AdapterHeldBySerialDriverText(Language l, const QString &driver, const QString &port);

} // namespace texts
