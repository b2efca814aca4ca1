/*
 * Maps the default QLocale to a region code and that region code to a language code.
 * GetSystemLanguage chains the two steps. GetScriptRegion calls RegionOfLocale only when
 * TestForScriptManager reports true and otherwise yields 0, and LanguageOfRegion turns the region
 * into the language number. A territory with no case gets the UnitedStates code 0, which in turn
 * gives language 0.
 */
#include "shell/SystemCountryDetect.h"

namespace SystemCountryDetect {

namespace {
// Region codes of the regions the program tells apart.
enum Region : qint32 {
    UnitedStates = 0,
    France = 1,
    Britain = 2,
    Germany = 3,
    Italy = 4,
    Netherlands = 5,
    BelgiumLuxembourg = 6,
    Sweden = 7,
    Spain = 8,
    Denmark = 9,
    Portugal = 10,
    FrenchCanada = 11,
    Norway = 12,
    Japan = 14,
    FrenchSwitzerland = 18,
    GermanSwitzerland = 19,
    FaroeIslands = 47,
    // Regions of their own that the language table does not list.
    Flemish = 41,
    EnglishCanada = 82,
    ItalianSwitzerland = 36,
};
} // namespace

qint32 RegionOfLocale(const QLocale &locale)
{
    const QLocale::Language lang = locale.language();
    switch (locale.territory()) {
    case QLocale::UnitedStates: return UnitedStates;
    case QLocale::France: return France;
    case QLocale::UnitedKingdom: return Britain;
    case QLocale::Germany: return Germany;
    case QLocale::Italy: return Italy;
    case QLocale::Netherlands: return Netherlands;
    case QLocale::Belgium:
    case QLocale::Luxembourg:
        // In Belgium or Luxembourg a Dutch-language locale gives Flemish (41), which has no case
        // in LanguageOfRegion and so gives language 0; any other language gives 6, which is
        // language 1.
        return lang == QLocale::Dutch ? Flemish : BelgiumLuxembourg;
    case QLocale::Sweden: return Sweden;
    case QLocale::Spain: return Spain;
    case QLocale::Denmark: return Denmark;
    case QLocale::Portugal: return Portugal;
    case QLocale::Canada: return lang == QLocale::French ? FrenchCanada : EnglishCanada;
    case QLocale::Norway: return Norway;
    case QLocale::Japan: return Japan;
    // French is tested first, then Italian; every other language gives GermanSwitzerland (19),
    // which is language 2, while ItalianSwitzerland (36) ends as language 0.
    case QLocale::Switzerland:
        if (lang == QLocale::French)
            return FrenchSwitzerland;
        if (lang == QLocale::Italian)
            return ItalianSwitzerland;
        return GermanSwitzerland;
    case QLocale::FaroeIslands: return FaroeIslands;
    default: return UnitedStates;
    }
}

// Example: a French-Canadian locale gives region 11 and then language 1. UnitedStates, Britain,
// Flemish, EnglishCanada and ItalianSwitzerland have no case and fall to 0.
qint32 LanguageOfRegion(qint32 region)
{
    switch (region) {
    case France: return 1;
    case Germany: return 2;
    case Italy: return 3;
    case Netherlands: return 4;
    case BelgiumLuxembourg: return 1;
    case Sweden: return 5;
    case Spain: return 6;
    case Denmark: return 7;
    case Portugal: return 8;
    case FrenchCanada: return 1;
    case Norway: return 9;
    case Japan: return 11;
    case FrenchSwitzerland: return 1;
    case GermanSwitzerland: return 2;
    case FaroeIslands: return 7;
    default: return 0;
    }
}

bool TestForScriptManager()
{
    return true;
}

qint32 GetScriptRegion()
{
    // The default locale is the system's unless the program (or a test) has
    // set another before start-up.
    return TestForScriptManager() ? RegionOfLocale(QLocale()) : 0;
}

qint32 GetSystemLanguage()
{
    return LanguageOfRegion(GetScriptRegion());
}

} // namespace SystemCountryDetect
