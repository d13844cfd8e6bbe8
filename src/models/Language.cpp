#include "models/Language.h"

#include "foundation/MainQueue.h"
#include "foundation/UserDefaults.h"
#include "platform/relaunch/Relauncher.h"

#include <QCollator>
#include <QLocale>

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>

namespace zv::detail_Language {

QString firstPiece(const QString& tag) {
    const QStringList pieces = tag.split(u'-', Qt::SkipEmptyParts);
    return pieces.isEmpty() ? tag : pieces.front();
}

// The list the application sees: its own override, else the system's.
QStringList visibleLanguages(const UserDefaults& defaults, const LanguageEnvironment& env) {
    if (auto own = defaults.stringListValue(UILanguage::languagesKey); own && !own->isEmpty())
        return *own;
    return env.systemPreferredLanguages;
}

QString capitalisedWords(const QString& text, const QLocale& locale) {
    QString out = text;
    bool startOfWord = true;
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (out[i].isLetter()) {
            if (startOfWord)
                out.replace(i, 1, locale.toUpper(QString(out[i])));
            startOfWord = false;
        } else {
            startOfWord = out[i].isSpace() || out[i] == u'-';
        }
    }
    return out;
}

} // namespace zv::detail_Language

namespace zv {

LanguageEnvironment LanguageEnvironment::fromSystem() {
    LanguageEnvironment env;
    env.systemPreferredLanguages = QLocale::system().uiLanguages();
    for (const QString& tag : env.systemPreferredLanguages) {
        const QString code = detail_Language::firstPiece(tag).toLower();
        if ((code == u"de" || code == u"en") && !env.bundlePreferredLocalizations.contains(code))
            env.bundlePreferredLocalizations.push_back(code);
    }
    if (env.bundlePreferredLocalizations.isEmpty())
        env.bundlePreferredLocalizations.push_back(QStringLiteral("de"));
    return env;
}

namespace UILanguage {

std::optional<AppUILanguage> fromLanguageTag(const QString& tag) {
    return fromRaw<AppUILanguage>(detail_Language::firstPiece(tag).toLower());
}

AppUILanguage systemDefault(const LanguageEnvironment& env) {
    if (env.systemPreferredLanguages.isEmpty())
        return AppUILanguage::en;
    const QString first = env.systemPreferredLanguages.front();
    return first.section(u'-', 0, 0).toLower() == u"de" ? AppUILanguage::de : AppUILanguage::en;
}

AppUILanguage current(const UserDefaults& defaults, const LanguageEnvironment& env) {
    const QStringList visible = detail_Language::visibleLanguages(defaults, env);
    if (!visible.isEmpty())
        if (auto l = fromLanguageTag(visible.front()))
            return *l;
    if (!env.bundlePreferredLocalizations.isEmpty())
        if (auto l = fromLanguageTag(env.bundlePreferredLocalizations.front()))
            return *l;
    return systemDefault(env);
}

void apply(UserDefaults& defaults, AppUILanguage language) {
    defaults.set(languagesKey, QStringList{toRaw(language)});
}

void choose(UserDefaults& defaults, AppUILanguage language) {
    defaults.setBool(explicitKey, true);
    defaults.setString(chosenKey, toRaw(language));
    apply(defaults, language);
}

AppUILanguage atLaunch(const UserDefaults& defaults, const LanguageEnvironment& env) {
    if (defaults.boolValue(explicitKey).value_or(false))
        if (auto chosen = defaults.stringValue(chosenKey))
            if (auto l = fromRaw<AppUILanguage>(*chosen))
                return *l;
    return systemDefault(env);
}

void applyAtLaunch(UserDefaults& defaults, const LanguageEnvironment& env) {
    const AppUILanguage wanted = atLaunch(defaults, env);
    const QStringList visible = detail_Language::visibleLanguages(defaults, env);
    if (!visible.isEmpty() && visible.front() == toRaw(wanted))
        return;
    apply(defaults, wanted);
}

QLocale interfaceLocale(AppUILanguage language, const QLocale& system) {
    const auto [spoken, home] = language == AppUILanguage::de
                                    ? std::pair{QLocale::German, QLocale::Germany}
                                    : std::pair{QLocale::English, QLocale::UnitedStates};
    if (!QLocale::matchingLocales(spoken, QLocale::AnyScript, system.territory()).isEmpty())
        return QLocale(spoken, system.territory());
    return QLocale(spoken, home);
}

bool relaunchApp(Relauncher& relauncher, std::function<void()> terminate) {
    if (!relauncher.startRelaunchHelper())
        return false;
    MainQueue::instance().async(std::move(terminate));
    return true;
}

} // namespace UILanguage

const std::array<const char16_t*, 60>& Language::allCodes() {
    static constexpr std::array<const char16_t*, 60> codes{
        u"af", u"sq", u"ar", u"az", u"eu", u"be", u"bn", u"bs", u"bg", u"ca", u"zh", u"hr",
        u"cs", u"da", u"nl", u"en", u"et", u"fi", u"fr", u"gl", u"de", u"el", u"gu", u"he",
        u"hi", u"hu", u"id", u"it", u"ja", u"kn", u"kk", u"ko", u"lv", u"lt", u"mk", u"ms",
        u"ml", u"mr", u"no", u"fa", u"pl", u"pt", u"pa", u"ro", u"ru", u"sr", u"sk", u"sl",
        u"es", u"sw", u"sv", u"tl", u"ta", u"te", u"th", u"tr", u"uk", u"ur", u"vi", u"cy"};
    return codes;
}

QList<Language> Language::all() {
    QList<Language> out;
    out.reserve(60);
    for (const char16_t* code : allCodes())
        out.push_back(Language{QString::fromUtf16(code)});
    return out;
}

QString Language::displayName(const QString& code) {
    const QLocale current;
    const QByteArray target = code.toLatin1();
    const QByteArray viewer = current.name().toLatin1();
    icu::UnicodeString name;
    icu::Locale(target.constData()).getDisplayLanguage(icu::Locale(viewer.constData()), name);
    const QString text =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(name.getBuffer()), name.length());
    // ICU answers with the code itself when it has no name for it.
    if (text.isEmpty() || text == code)
        return code.toUpper();
    return detail_Language::capitalisedWords(text, current);
}

QList<Language> Language::sortedByDisplayName() {
    QList<Language> languages = all();
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(languages.begin(), languages.end(), [&](const Language& a, const Language& b) {
        return collator.compare(displayName(a.code), displayName(b.code)) < 0;
    });
    return languages;
}

QString Language::canonicalCode(const QString& code) {
    for (const char16_t* listed : allCodes())
        if (code == QStringView(listed))
            return QString::fromUtf16(listed);
    return code;
}

QStringList Language::systemPreferredCodes(const LanguageEnvironment& env) {
    QStringList out;
    for (const QString& tag : env.systemPreferredLanguages) {
        const QStringList pieces = tag.split(u'-', Qt::SkipEmptyParts);
        if (pieces.isEmpty())
            continue;
        const QString code = pieces.front().toLower();
        const bool listed = std::any_of(allCodes().begin(), allCodes().end(),
                                        [&](const char16_t* c) { return code == QStringView(c); });
        if (listed && !out.contains(code))
            out.push_back(code);
    }
    if (out.isEmpty())
        out.push_back(QStringLiteral("en"));
    return out;
}

} // namespace zv
