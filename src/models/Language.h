#pragma once
// The interface language (German or English, applied at launch, changed through a restart) and the
// dictation languages, sharing one view of the user's system languages.

#include "models/RawValue.h"

#include <QLocale>
#include <QObject>

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

namespace zv {

class UserDefaults;
class Relauncher;

// What the system says about languages; production fills it from the system locale.
struct LanguageEnvironment {
    // The user's system-wide language list (tags such as de-AT or zh-Hans-CN), most preferred first.
    QStringList systemPreferredLanguages;
    // The localisations the application ships, in the order the system prefers them.
    QStringList bundlePreferredLocalizations;

    static LanguageEnvironment fromSystem();
};

// The enumerations views show: known to the meta-object system (an inline namespace keeps
// them, and lookup of their functions, in zv).
inline namespace languageEnums {
Q_NAMESPACE
enum class AppUILanguage { de, en };
Q_ENUM_NS(AppUILanguage)
} // namespace languageEnums
inline QString toRaw(AppUILanguage l) {
    return l == AppUILanguage::de ? QStringLiteral("de") : QStringLiteral("en");
}
template <> struct RawCases<AppUILanguage> {
    static constexpr std::array all{AppUILanguage::de, AppUILanguage::en};
};

namespace UILanguage {
inline const QString explicitKey = QStringLiteral("settings.uiLanguageExplicit");
inline const QString chosenKey = QStringLiteral("settings.uiLanguageChosen");
// The application's own language override: a one-element list.
inline const QString languagesKey = QStringLiteral("AppleLanguages");

std::optional<AppUILanguage> fromLanguageTag(const QString& tag);
AppUILanguage systemDefault(const LanguageEnvironment& env);
AppUILanguage current(const UserDefaults& defaults, const LanguageEnvironment& env);
void apply(UserDefaults& defaults, AppUILanguage language);
void choose(UserDefaults& defaults, AppUILanguage language);
// The language this start speaks: the explicit choice, else the system default.
AppUILanguage atLaunch(const UserDefaults& defaults, const LanguageEnvironment& env);
// Before any window exists: makes the override match the explicit choice or the system default.
void applyAtLaunch(UserDefaults& defaults, const LanguageEnvironment& env);
// Starts a helper that reopens the application once this process is gone, then asks `terminate`
// (on the main queue) to end this one. False, and nothing scheduled, when the helper cannot start.
bool relaunchApp(Relauncher& relauncher, std::function<void()> terminate);
// The locale of the interface's dates, times and language names: month, weekday and language
// names are in the interface's language whatever the system's language. The system's region stays
// where that language is used there (German in Austria or Switzerland, English in Ireland or
// India); elsewhere it is Germany's for German and the United States' for English.
QLocale interfaceLocale(AppUILanguage language, const QLocale& system);
} // namespace UILanguage

struct Language {
    QString code;
    bool operator==(const Language&) const = default;

    // The 60 dictation languages in their fixed order.
    static const std::array<const char16_t*, 60>& allCodes();
    static QList<Language> all();
    // The current locale's name for the code, every word capitalised; the upper-cased code without one.
    static QString displayName(const QString& code);
    // The languages sorted by display name in the current locale's collation.
    static QList<Language> sortedByDisplayName();
    // The listed code equal to `code`, or `code` unchanged when it is not listed.
    static QString canonicalCode(const QString& code);
    // Distinct listed codes of the system languages in order; "en" alone when none is listed.
    static QStringList systemPreferredCodes(const LanguageEnvironment& env);
};

} // namespace zv
