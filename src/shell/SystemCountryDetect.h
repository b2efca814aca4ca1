#pragma once
#include <QLocale>

// The interface language at start, from the system's region.
namespace SystemCountryDetect {

// Region codes of the table below (the classic Mac region numbering).
// The region of a locale: its territory, and its language where the
// territory has regions of several languages (Belgium, Canada, Switzerland).
qint32 RegionOfLocale(const QLocale &locale);

// Language code (0 English, 1 French, 2 German, 3 Italian, 4 Dutch,
// 5 Swedish, 6 Spanish, 7 Danish, 8 Portuguese, 9 Norwegian, 11 Japanese)
// of a region code; 0 for any code not in the table.
qint32 LanguageOfRegion(qint32 region);

// Whether the system tells its region (it always does here, through its locale).
bool TestForScriptManager();
// The system's region: that of the default locale, which is the system
// locale unless QLocale::setDefault chose another.
qint32 GetScriptRegion();
// The language of the system's region.
qint32 GetSystemLanguage();

} // namespace SystemCountryDetect
