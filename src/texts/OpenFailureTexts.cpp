/*
 * Holds every serial-port and adapter open-failure message in English, French, German and Dutch in
 * one constant table, and turns a message kind and a language into a filled-in QString.
 * OpenFailurePattern picks the row by the OpenFailureWords value and the column by the language.
 * Each of the other functions fetches one pattern through the local pattern helper and fills its
 * %1, %2, %3 placeholders with QString::arg. The udev rule lines and the systemctl command are
 * pasted into the translations by macros at compile time, so they are identical in all four
 * columns. Nothing here changes at run time and nothing has to be called first.
 */
#include "texts/OpenFailureTexts.h"

namespace texts {

namespace {

// One message in the four languages, each a zero-terminated UTF-16 string literal with static
// storage, so the pointers stay valid for the whole run. A row's position in kRows is its
// OpenFailureWords value, so rows must follow the enum's order. The array is sized by
// kOpenFailureWordsCount, so an initializer with more rows than enum values does not compile.
struct Row {
    const char16_t *english;
    const char16_t *french;
    const char16_t *german;
    const char16_t *dutch;
};

// The rule lines and commands, the same in every language.
#define KESTROW_MM_OFF u"\n\n    sudo systemctl disable --now ModemManager"
// Pasted by adjacent-literal concatenation into the ModemManagerRule row of all four languages.
// Its %1 and %2, inside the quoted attribute values, are that row's only placeholders and take the
// vendor and product ids. The blank lines before and after set the rule apart as its own
// paragraph, which is why each translation ends in a colon before it and goes on after it.
#define KESTROW_MM_RULE u"\n\nATTRS{idVendor}==\"%1\", ATTRS{idProduct}==\"%2\", ENV{ID_MM_DEVICE_IGNORE}=\"1\"\n\n"
// Has no placeholder and a fixed vendor value, so the AdapterNodeNotWritable row keeps %1 for the
// device node alone. All three macros are undefined after the table, so they are not usable in the
// rest of this file.
#define KESTROW_FTDI_RULE                                                                                          \
    u"\n\nSUBSYSTEM==\"usb\", ENV{DEVTYPE}==\"usb_device\", ATTR{idVendor}==\"0403\", TAG+=\"uaccess\""

// In the order of OpenFailureWords.
constexpr Row kRows[kOpenFailureWordsCount] = {
    // NeedsGroup
    {u"Only members of the group %1 may use %2, and %3 is not one of them. Add %3 to the group with\n\n"
     u"    sudo usermod -aG %1 %3\n\nthen log out and back in.",
     u"Seuls les membres du groupe %1 peuvent utiliser %2, et %3 n'en fait pas partie. Ajoutez %3 au groupe "
     u"avec\n\n    sudo usermod -aG %1 %3\n\npuis fermez la session et ouvrez-la à nouveau.",
     u"Nur Mitglieder der Gruppe %1 dürfen %2 benutzen, und %3 gehört nicht dazu. %3 in die Gruppe aufnehmen "
     u"mit\n\n    sudo usermod -aG %1 %3\n\ndann ab- und wieder anmelden.",
     u"Alleen leden van de groep %1 mogen %2 gebruiken, en %3 is daar geen lid van. Voeg %3 aan de groep toe "
     u"met\n\n    sudo usermod -aG %1 %3\n\nen meld u daarna af en weer aan."},
    // NeedsNewLogin
    {u"Only members of the group %1 may use %2. %3 was added to it after logging in, and Kestrow still runs "
     u"without it: log out and back in (or restart the computer).",
     u"Seuls les membres du groupe %1 peuvent utiliser %2. %3 y a été ajouté après l'ouverture de la session, "
     u"et Kestrow tourne encore sans ce groupe: fermez la session et ouvrez-la à nouveau (ou redémarrez "
     u"l'ordinateur).",
     u"Nur Mitglieder der Gruppe %1 dürfen %2 benutzen. %3 wurde nach der Anmeldung in die Gruppe "
     u"aufgenommen, und Kestrow läuft noch ohne sie: ab- und wieder anmelden (oder den Computer neu starten).",
     u"Alleen leden van de groep %1 mogen %2 gebruiken. %3 is na het aanmelden aan de groep toegevoegd, en "
     u"Kestrow draait nog zonder die groep: meld u af en weer aan (of start de computer opnieuw)."},
    // OnlyForOwner
    {u"Only the user %1 may use %2: no group may. Who may use a port is decided by the system's udev rules.",
     u"Seul l'utilisateur %1 peut utiliser %2: aucun groupe ne le peut. Ce sont les règles udev du système "
     u"qui décident qui peut utiliser un port.",
     u"Nur der Benutzer %1 darf %2 benutzen, keine Gruppe. Wer eine Schnittstelle benutzen darf, legen die "
     u"udev-Regeln des Systems fest.",
     u"Alleen de gebruiker %1 mag %2 gebruiken: geen enkele groep. Wie een poort mag gebruiken, bepalen de "
     u"udev-regels van het systeem."},
    // OnlyForOwnerAndGroup
    {u"Only the user %1 and members of the group %2 may use %3. Joining %2 is not the way: who may use a port "
     u"is decided by the system's udev rules.",
     u"Seuls l'utilisateur %1 et les membres du groupe %2 peuvent utiliser %3. Rejoindre %2 n'est pas la "
     u"solution: ce sont les règles udev du système qui décident qui peut utiliser un port.",
     u"Nur der Benutzer %1 und Mitglieder der Gruppe %2 dürfen %3 benutzen. Der Gruppe %2 beizutreten ist "
     u"nicht der Weg: wer eine Schnittstelle benutzen darf, legen die udev-Regeln des Systems fest.",
     u"Alleen de gebruiker %1 en leden van de groep %2 mogen %3 gebruiken. Lid worden van %2 is niet de "
     u"oplossing: wie een poort mag gebruiken, bepalen de udev-regels van het systeem."},
    // ProgramUsesPort
    {u"%1 (process %2) is using the port.", u"%1 (processus %2) utilise le port.",
     u"%1 (Prozess %2) benutzt die Schnittstelle.", u"%1 (proces %2) gebruikt de poort."},
    // ProcessUsesPort
    {u"Another program (process %1) is using the port.", u"Un autre programme (processus %1) utilise le port.",
     u"Ein anderes Programm (Prozess %1) benutzt die Schnittstelle.",
     u"Een ander programma (proces %1) gebruikt de poort."},
    // AnotherProgramUsesPort
    {u"Another program is using the port.", u"Un autre programme utilise le port.",
     u"Ein anderes Programm benutzt die Schnittstelle.", u"Een ander programma gebruikt de poort."},
    // SystemProgramUsesPort
    {u"A program of the system is using the port, not one of yours.",
     u"Un programme du système utilise le port, pas un des vôtres.",
     u"Ein Programm des Systems benutzt die Schnittstelle, kein eigenes.",
     u"Een programma van het systeem gebruikt de poort, niet een van uw eigen programma's."},
    // SystemProcessUsesPort
    {u"A program of the system (process %1) is using the port, not one of yours.",
     u"Un programme du système (processus %1) utilise le port, pas un des vôtres.",
     u"Ein Programm des Systems (Prozess %1) benutzt die Schnittstelle, kein eigenes.",
     u"Een programma van het systeem (proces %1) gebruikt de poort, niet een van uw eigen programma's."},
    // ModemManagerProbes
    {u"ModemManager tries each serial port for a few seconds after it is plugged in, looking for a modem: "
     u"wait a moment and try again.",
     u"ModemManager essaie chaque port série pendant quelques secondes après son branchement, à la recherche "
     u"d'un modem: attendez un instant et réessayez.",
     u"ModemManager prüft jede serielle Schnittstelle nach dem Einstecken einige Sekunden lang auf ein Modem: "
     u"einen Moment warten und es erneut versuchen.",
     u"ModemManager test elke seriële poort na het insteken enkele seconden op een modem: wacht even en "
     u"probeer het opnieuw."},
    // ModemManagerRule
    {u"If ModemManager keeps taking the port, keep it off this adapter with this line in "
     u"/etc/udev/rules.d/70-kestrow-modemmanager.rules, then plug the adapter in again:" KESTROW_MM_RULE
     u"or, where no modem is used, switch ModemManager off with" KESTROW_MM_OFF,
     u"Si ModemManager reprend le port à chaque fois, tenez-le à l'écart de cet adaptateur avec cette ligne "
     u"dans /etc/udev/rules.d/70-kestrow-modemmanager.rules, puis rebranchez l'adaptateur:" KESTROW_MM_RULE
     u"ou, si aucun modem n'est utilisé, arrêtez ModemManager pour de bon avec" KESTROW_MM_OFF,
     u"Belegt ModemManager die Schnittstelle immer wieder, ihn mit dieser Zeile in "
     u"/etc/udev/rules.d/70-kestrow-modemmanager.rules von diesem Adapter fernhalten und den Adapter neu "
     u"einstecken:" KESTROW_MM_RULE u"oder, wenn kein Modem benutzt wird, ModemManager ganz abschalten "
     u"mit" KESTROW_MM_OFF,
     u"Blijft ModemManager de poort bezetten, houd hem dan weg van deze adapter met deze regel in "
     u"/etc/udev/rules.d/70-kestrow-modemmanager.rules en steek de adapter opnieuw in:" KESTROW_MM_RULE
     u"of, als er geen modem wordt gebruikt, zet ModemManager uit met" KESTROW_MM_OFF},
    // ModemManagerOff
    {u"If ModemManager keeps taking the port and no modem is used, switch it off with" KESTROW_MM_OFF,
     u"Si ModemManager reprend le port à chaque fois et qu'aucun modem n'est utilisé, arrêtez-le pour de bon "
     u"avec" KESTROW_MM_OFF,
     u"Belegt ModemManager die Schnittstelle immer wieder und wird kein Modem benutzt, ihn ganz abschalten "
     u"mit" KESTROW_MM_OFF,
     u"Blijft ModemManager de poort bezetten en wordt er geen modem gebruikt, zet hem dan uit met" KESTROW_MM_OFF},
    // WhoHoldsPort
    {u"To see which program holds the port:\n\n    sudo lsof %1",
     u"Pour voir quel programme tient le port:\n\n    sudo lsof %1",
     u"Welches Programm die Schnittstelle belegt, zeigt\n\n    sudo lsof %1",
     u"Welk programma de poort bezet, toont\n\n    sudo lsof %1"},
    // RemoveBrltty
    {u"brltty, the service for Braille displays, takes USB serial adapters. Without a Braille display, remove "
     u"it with\n\n    sudo apt remove brltty",
     u"brltty, le service des afficheurs braille, prend les adaptateurs série USB. Sans afficheur braille, "
     u"supprimez-le avec\n\n    sudo apt remove brltty",
     u"brltty, der Dienst für Braillezeilen, belegt USB-Seriell-Adapter. Ohne Braillezeile brltty entfernen "
     u"mit\n\n    sudo apt remove brltty",
     u"brltty, de dienst voor brailleleesregels, neemt USB-seriële adapters in. Zonder brailleleesregel "
     u"verwijdert u het met\n\n    sudo apt remove brltty"},
    // CloseOtherProgram
    {u"Close that program, or choose another port.", u"Fermez ce programme, ou choisissez un autre port.",
     u"Dieses Programm beenden oder eine andere Schnittstelle wählen.",
     u"Sluit dat programma, of kies een andere poort."},
    // AdapterNodeNotWritable
    {u"Kestrow may not write to the adapter's USB device %1. The Kestrow package installs a udev rule that "
     u"gives FTDI adapters to the user at the computer; for a Kestrow you built yourself, put this line in "
     u"/etc/udev/rules.d/70-kestrow-ftdi.rules and plug the adapter in again:" KESTROW_FTDI_RULE,
     u"Kestrow ne peut pas écrire sur le périphérique USB %1 de l'adaptateur. Le paquet Kestrow installe une "
     u"règle udev qui donne les adaptateurs FTDI à l'utilisateur assis à l'ordinateur; pour un Kestrow "
     u"compilé vous-même, mettez cette ligne dans /etc/udev/rules.d/70-kestrow-ftdi.rules et rebranchez "
     u"l'adaptateur:" KESTROW_FTDI_RULE,
     u"Kestrow darf nicht auf das USB-Gerät %1 des Adapters schreiben. Das Kestrow-Paket installiert eine "
     u"udev-Regel, die FTDI-Adapter dem Benutzer am Computer gibt; für ein selbst gebautes Kestrow diese "
     u"Zeile in /etc/udev/rules.d/70-kestrow-ftdi.rules schreiben und den Adapter neu einstecken:" KESTROW_FTDI_RULE,
     u"Kestrow mag niet schrijven naar het USB-apparaat %1 van de adapter. Het Kestrow-pakket installeert een "
     u"udev-regel die FTDI-adapters aan de gebruiker achter de computer geeft; zet voor een zelf gebouwde "
     u"Kestrow deze regel in /etc/udev/rules.d/70-kestrow-ftdi.rules en steek de adapter opnieuw "
     u"in:" KESTROW_FTDI_RULE},
    // AdapterNeedsReplug
    {u"Kestrow may not write to the adapter's USB device %1. Kestrow's udev rule gives the adapter to the "
     u"user at the computer when it is plugged in: unplug the adapter and plug it in again.",
     u"Kestrow ne peut pas écrire sur le périphérique USB %1 de l'adaptateur. La règle udev de Kestrow donne "
     u"l'adaptateur à l'utilisateur assis à l'ordinateur quand il est branché: débranchez l'adaptateur et "
     u"rebranchez-le.",
     u"Kestrow darf nicht auf das USB-Gerät %1 des Adapters schreiben. Die udev-Regel von Kestrow gibt den "
     u"Adapter beim Einstecken dem Benutzer am Computer: den Adapter abziehen und wieder einstecken.",
     u"Kestrow mag niet schrijven naar het USB-apparaat %1 van de adapter. De udev-regel van Kestrow geeft de "
     u"adapter bij het insteken aan de gebruiker achter de computer: trek de adapter uit en steek hem opnieuw "
     u"in."},
    // AdapterHeldBySerialDriver
    {u"The kernel's serial driver %1 holds the adapter: it is the serial port %2 in the port list. Choose %2, "
     u"or free the adapter for D2XX with\n\n    sudo rmmod %1\n\nThis takes away every FTDI serial port, not "
     u"only %2, until an FTDI adapter is plugged in again or the computer is restarted.",
     u"Le pilote série %1 du noyau tient l'adaptateur: c'est le port série %2 de la liste des ports. "
     u"Choisissez %2, ou libérez l'adaptateur pour D2XX avec\n\n    sudo rmmod %1\n\nCela retire tous les "
     u"ports série FTDI, pas seulement %2, jusqu'au prochain branchement d'un adaptateur FTDI ou au "
     u"redémarrage de l'ordinateur.",
     u"Der serielle Treiber %1 des Kernels belegt den Adapter: er ist die serielle Schnittstelle %2 in der "
     u"Liste. %2 wählen, oder den Adapter für D2XX freigeben mit\n\n    sudo rmmod %1\n\nDas entfernt alle "
     u"seriellen FTDI-Schnittstellen, nicht nur %2, bis wieder ein FTDI-Adapter eingesteckt oder der "
     u"Computer neu gestartet wird.",
     u"Het seriële stuurprogramma %1 van de kernel bezet de adapter: het is de seriële poort %2 in de lijst. "
     u"Kies %2, of maak de adapter vrij voor D2XX met\n\n    sudo rmmod %1\n\nDit haalt alle seriële "
     u"FTDI-poorten weg, niet alleen %2, tot er weer een FTDI-adapter wordt ingestoken of de computer opnieuw "
     u"start."},
};

#undef KESTROW_MM_OFF
#undef KESTROW_MM_RULE
#undef KESTROW_FTDI_RULE

// Short local alias for OpenFailurePattern with internal linkage, used by every text function
// below. It can call OpenFailurePattern before its definition because the header declares it.
QString pattern(OpenFailureWords words, Language l)
{
    return OpenFailurePattern(words, l);
}

} // namespace

// Any caller may use this directly to get the raw pattern, with its placeholders still unfilled.
QString OpenFailurePattern(OpenFailureWords words, Language language)
{
    const int index = int(words);
    // Guards against a value cast from an out-of-range integer. The result is then an empty
    // QString, so the callers' arg calls find no placeholder and the text stays empty.
    if (index < 0 || index >= kOpenFailureWordsCount)
        return QString();
    const Row &row = kRows[index];
    // English is the starting value, so English itself and any Language value without a case below
    // both give the English column.
    const char16_t *text = row.english;
    switch (language) {
    case Language::French:
        text = row.french;
        break;
    case Language::German:
        text = row.german;
        break;
    case Language::Dutch:
        text = row.dutch;
        break;
    case Language::English:
        break;
    }
    // fromUtf16 without a length reads up to the literal's terminating zero.
    return QString::fromUtf16(text);
}

// The parameters come as port, group, user, but the pattern numbers them group %1, port %2, user
// %3. Example: port /dev/ttyUSB0, group dialout and user "user" turn the embedded command into
// "sudo usermod -aG dialout user".
QString PortNeedsGroupText(Language l, const QString &port, const QString &group, const QString &user)
{
    // The multi-argument arg fills every occurrence of each placeholder in one pass, so both %1
    // and both %3 are filled. A % sequence inside a port, group or user name is not substituted
    // again.
    return pattern(OpenFailureWords::NeedsGroup, l).arg(group, port, user);
}

// Same argument order as PortNeedsGroupText: group %1, port %2, user %3. This text has no command,
// so each placeholder appears once.
QString PortNeedsNewLoginText(Language l, const QString &port, const QString &group, const QString &user)
{
    return pattern(OpenFailureWords::NeedsNewLogin, l).arg(group, port, user);
}

QString PortOnlyForOwnerText(Language l, const QString &port, const QString &owner)
{
    // The owner is %1 and the port %2, the reverse of the parameter order.
    return pattern(OpenFailureWords::OnlyForOwner, l).arg(owner, port);
}

QString PortOnlyForOwnerAndGroupText(Language l, const QString &port, const QString &owner, const QString &group)
{
    // The pattern orders them owner %1, group %2, port %3. The group appears twice, and the
    // one-pass arg fills both.
    return pattern(OpenFailureWords::OnlyForOwnerAndGroup, l).arg(owner, group, port);
}

// Chooses among three patterns. With pid 0 or any negative pid it returns "Another program is
// using the port." With pid 1234 and an empty program it returns "Another program (process 1234)
// is using the port." With program "cat" and pid 1234 it returns "cat (process 1234) is using the
// port."
QString PortInUseText(Language l, const QString &program, qint64 pid)
{
    // Checked before the program name, so a name given without a usable pid is dropped.
    if (pid <= 0)
        return pattern(OpenFailureWords::AnotherProgramUsesPort, l);
    // The single qint64 overload of arg formats the pid in decimal into %1.
    if (program.isEmpty())
        return pattern(OpenFailureWords::ProcessUsesPort, l).arg(pid);
    // The pid is converted with QString::number so both values go through the two-string arg in
    // one pass. A program name that contains %2 is therefore not filled a second time.
    return pattern(OpenFailureWords::ProgramUsesPort, l).arg(program, QString::number(pid));
}

// Same rule as PortInUseText: a pid of 0 or below picks the text without a process number, and
// there is no program name to show.
QString PortInUseBySystemText(Language l, qint64 pid)
{
    if (pid <= 0)
        return pattern(OpenFailureWords::SystemProgramUsesPort, l);
    return pattern(OpenFailureWords::SystemProcessUsesPort, l).arg(pid);
}

QString ModemManagerProbesText(Language l)
{
    return pattern(OpenFailureWords::ModemManagerProbes, l);
}

// Returns the rule text only when both ids are present. With vendorId "1234" and an empty
// productId it returns ModemManagerOffText instead, so a rule with a blank attribute value is
// never shown.
QString ModemManagerRuleText(Language l, const QString &vendorId, const QString &productId)
{
    if (vendorId.isEmpty() || productId.isEmpty())
        return ModemManagerOffText(l);
    // The vendor id fills %1 and the product id %2, inside the rule line from KESTROW_MM_RULE in
    // every language.
    return pattern(OpenFailureWords::ModemManagerRule, l).arg(vendorId, productId);
}

// The command comes from KESTROW_MM_OFF, so this text has no placeholder.
QString ModemManagerOffText(Language l)
{
    return pattern(OpenFailureWords::ModemManagerOff, l);
}

// The port fills %1 inside the lsof command, so the user can paste the command as shown.
QString WhoHoldsPortText(Language l, const QString &port)
{
    return pattern(OpenFailureWords::WhoHoldsPort, l).arg(port);
}

// No placeholder; the remove command is written in the literal of each language.
QString RemoveBrlttyText(Language l)
{
    return pattern(OpenFailureWords::RemoveBrltty, l);
}

QString CloseOtherProgramText(Language l)
{
    return pattern(OpenFailureWords::CloseOtherProgram, l);
}

// The node fills %1 in the opening sentence. The rule line after it has no placeholder.
QString AdapterNodeNotWritableText(Language l, const QString &node)
{
    return pattern(OpenFailureWords::AdapterNodeNotWritable, l).arg(node);
}

// Same opening as AdapterNodeNotWritableText, but it ends with a replug instead of a rule to
// install.
QString AdapterNeedsReplugText(Language l, const QString &node)
{
    return pattern(OpenFailureWords::AdapterNeedsReplug, l).arg(node);
}

QString AdapterHeldBySerialDriverText(Language l, const QString &driver, const QString &port)
{
    // The driver fills %1 and the port %2. Each appears three times in the pattern, twice in
    // sentences and once more in or next to the rmmod command, and arg fills all of them.
    return pattern(OpenFailureWords::AdapterHeldBySerialDriver, l).arg(driver, port);
}

} // namespace texts
