/*
 * Builds the value menu of one register. ValueListOf maps the register number to a kind of list
 * and to whether only the +fx/M4 and mLD/mSD types get it. ValueMenu turns that into plain number
 * rows or one of the two worded menus.
 */
#include "catalogues/ValueCatalogue.h"

#include "texts/Sonderzeichen.h"
#include "texts/Language.h"

namespace catalogues {

namespace {

using texts::Choose;
using texts::Language;
using texts::LanguageOf;

// "1", "2", ... up to last.
QStringList Range(int last)
{
    QStringList rows;
    // The rows start at 1, so row i holds value i + 1 and no value 0 is offered; a last of 0 gives
    // an empty list.
    rows.reserve(last);
    for (int i = 1; i <= last; ++i)
        rows << QString::number(i);
    return rows;
}

// What a register's value list is made of.
enum class Kind { None, Values63, CentralUnitRange, MotorTypes, StorageOptions };

struct ValueList
{
    Kind kind = Kind::None;
    bool onlyMfx = false; // offered only for the +fx/M4 and mLD/mSD types
};

ValueList ValueListOf(qint32 regV)
{
    // Register 1 is offered whatever the decoder type, and so are 3 and 5 below; the tests never
    // overlap, so their order does not matter.
    if (regV == 1)
        return {Kind::CentralUnitRange, false};
    if (regV == 2 || regV == 4 || (regV >= 53 && regV <= 64) || (regV >= 76 && regV <= 79))
        return {Kind::Values63, true};
    if (regV == 3 || regV == 5)
        return {Kind::Values63, false};
    if (regV == 73)
        return {Kind::StorageOptions, true};
    if (regV == 17 || regV == 18 || regV == 75)
        return {Kind::CentralUnitRange, true};
    if (regV == 27 || regV == 29 || regV == 49 || regV == 50 || regV == 74)
        return {Kind::CentralUnitRange, true};
    if (regV == 52)
        return {Kind::MotorTypes, true};
    // Every other register has no values, for example 6, 8, 19 or the speed table 67 to 94.
    return {};
}

} // namespace

QStringList MotorTypeMenu(int language)
{
    const Language lang = LanguageOf(language);
    const auto text = [lang](const QString &english, const QString &french, const QString &german,
                             const QString &dutch) { return Choose(lang, english, french, german, dutch); };

    // The motor types 0 to 7; types 3 to 7 come again with 16 added when
    // dynamically reduced, 32 added without analog control, 48 added for both.
    const QStringList motors = {
        text("AUX5+AUX6", "AUX5+AUX6", "AUX5+AUX6", "AUX5+AUX6"),
        text("Sinus", "Sinus", "Sinus", "Sinus"),
        text("non regulated motor", "moteur irr" + ckea + "gulier", "ungeregelter Motor", "ongeregeld motor"),
        text("HLA C90", "HLA C90", "HLA C90", "HLA C90"),
        text("Bell armature", "induit en cloche", "Glockenanker", "Klokanker"),
        text("DC soft", "DC doux", "DC weich", "DC zacht"),
        text("DC hard", "DC dur", "DC hart", "DC hard"),
        text("DC gauge 1", "DC voie 1", "DC Spur 1", "DC Spoor 1"),
    };
    const QString reduced = text(", dynamically reduced", ", r" + ckea + "duit dynamiquement",
                                 ", dynamisch reduziert", ", dynamisch verminderd");
    const QString noAnalog = text(", no analog control", ", aucun contr" + ckoc + "le analogique",
                                  ", ohne Analogregelung", ", geen analoge control");

    QStringList rows;
    rows.reserve(64);
    // The row index equals the value, since each value from 0 to 63 adds exactly one row that
    // starts with its number.
    for (int value = 0; value <= 63; ++value) {
        const int motor = value % 16;
        // Above 7 only motors 3 to 7 are described, so 8 to 18, 24 to 34, 40 to 50 and 56 to 63
        // stay bare numbers.
        const bool described = value < 8 || (motor >= 3 && motor <= 7);
        if (!described) {
            rows << QString::number(value);
            continue;
        }
        // Here motor is always 0 to 7. For example, 53 is motor 5 with bits 16 and 32 set, giving
        // 53 - DC soft, dynamically reduced, no analog control.
        QString name = motors.at(motor);
        // The hard DC motor without analog control reads "DC hart" in
        // English and Dutch as well.
        if (value == 38)
            name = text("DC hart", "DC dur", "DC hart", "DC hart");
        if (value & 16)
            name += reduced;
        if (value & 32)
            name += noAnalog;
        rows << QString::number(value) + " - " + name;
    }
    return rows;
}

QStringList StorageOptionsMenu(int language)
{
    const Language lang = LanguageOf(language);
    // The row index is not the value here: rows 0, 1 and 2 stand for 0, 3 and 7.
    return {
        Choose(lang, "0 - amnesia", "0 - oublier tout", "0 - Alles vergessen", "0 - vergeet alles"),
        Choose(lang, "3 - remember speed and functions",
               "3 - retenir la vitesse et l'" + ckea + "tat des fonctions",
               "3 - Geschwindigkeit und Funktionsstatus merken", "3 - Snelheid en functie toestanden opslaan"),
        Choose(lang, "7 - remember speed and functions and restore speed after reset",
               "7 - retenir la vitesse et l'" + ckea + "tat des fonctions et d" + ckea +
                   "marrer avec la vitesse d'apres un reset",
               "7 - Geschwindigkeit und Funktionsstatus merken und nach Reset mit ABV wieder anfahren",
               "7 - Snelheid en functie toestanden opslaan en na een reset met ABV wegrijden"),
    };
}

QStringList ValueMenu(bool mfxTypeChosen, qint32 regV, int language, bool mrkl6021)
{
    const ValueList list = ValueListOf(regV);
    // A register meant only for the mfx types gives no rows to any other type, whatever its kind.
    if (list.onlyMfx && !mfxTypeChosen)
        return {};
    switch (list.kind) {
    case Kind::Values63:
        return Range(63);
    case Kind::CentralUnitRange:
        // The rows run from 1, so the 6021 offers 1 to 80 and any other central unit offers 1 to
        // 255.
        return Range(mrkl6021 ? 80 : 255);
    case Kind::MotorTypes:
        return MotorTypeMenu(language);
    case Kind::StorageOptions:
        return StorageOptionsMenu(language);
    case Kind::None:
        break;
    }
    return {};
}

} // namespace catalogues
