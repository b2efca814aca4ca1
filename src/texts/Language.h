#pragma once
#include <QString>

namespace texts {

// The interface languages. Every text the user sees is chosen through
// LanguageOf, the one place that reads the program's language code.
enum class Language { English, French, German, Dutch };

// The language of a language code (App.gLanguage): 1 French, 2 German,
// 4 Dutch, any other value English.
constexpr Language LanguageOf(int code)
{
    return code == 1 ? Language::French : code == 2 ? Language::German : code == 4 ? Language::Dutch : Language::English;
}

// One text in four languages.
inline QString Choose(Language language, const QString &english, const QString &french, const QString &german,
                      const QString &dutch)
{
    switch (language) {
    case Language::French:
        return french;
    case Language::German:
        return german;
    case Language::Dutch:
        return dutch;
    case Language::English:
        break;
    }
    return english;
}

} // namespace texts
