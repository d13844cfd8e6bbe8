#include "stores/TextModuleCommandRules.h"

#include "models/EditCommand.h"
#include "stores/TextModuleRules.h"
#include "text/Characters.h"

#include <QRegularExpression>

#include <algorithm>

namespace zv::detail_TextModuleCommandRules {

QStringList spokenWords(const QString& text) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"),
                                           QRegularExpression::UseUnicodePropertiesOption);
    return text.split(blanks, Qt::SkipEmptyParts);
}

bool isPunctuation(char32_t c) {
    switch (QChar::category(c)) {
    case QChar::Punctuation_Connector:
    case QChar::Punctuation_Dash:
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
    case QChar::Punctuation_Other:
        return true;
    default:
        return false;
    }
}

// The text without the punctuation (and, when asked, white space) at its ends given.
QString cut(const QString& text, bool front, bool back, bool spacesToo) {
    const QList<uint> s = text.toUcs4();
    qsizetype begin = 0, end = s.size();
    auto drop = [&](uint c) { return isPunctuation(c) || (spacesToo && QChar::isSpace(c)); };
    while (front && begin < end && drop(s[begin]))
        ++begin;
    while (back && end > begin && drop(s[end - 1]))
        --end;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(s.constData()) + begin, end - begin);
}

int wordCount(const QString& phrase) {
    return int(phrase.split(u' ', Qt::SkipEmptyParts).size());
}

QString upperFirst(const QString& text) {
    if (text.isEmpty())
        return text;
    const QStringView first = chars::first(text);
    return first.toString().toUpper() + text.mid(first.size());
}

} // namespace zv::detail_TextModuleCommandRules

namespace zv {

QStringList TextModuleCommandRules::leadPhrases(const QString& language) {
    const auto [german, english] = EditCommandSpec::languageFlags(language);
    QStringList out;
    if (german)
        out << QStringLiteral("textbaustein") << QStringLiteral("text baustein");
    if (english)
        out << QStringLiteral("text block");
    return out;
}

QStringList TextModuleCommandRules::literalSuffixes(const QString& language) {
    const auto [german, english] = EditCommandSpec::languageFlags(language);
    QStringList out;
    if (german)
        out << QStringLiteral("ausgeschrieben");
    if (english)
        out << QStringLiteral("spelled out");
    return out;
}

bool TextModuleCommandRules::startsWithLead(const QString& text, const QString& language) {
    const QString key = TextModuleRules::matchKey(text);
    for (const QString& lead : leadPhrases(language))
        if (key == lead || key.startsWith(lead + u' '))
            return true;
    return false;
}

std::optional<TextModuleCommand> TextModuleCommandRules::match(const std::optional<QString>& raw,
                                                               const QString& delivered,
                                                               const QString& language,
                                                               const QList<TextModule>& modules) {
    using namespace detail_TextModuleCommandRules;
    using namespace TextModuleCommandCase;
    if (!raw || TextModuleRules::trimmed(*raw).isEmpty()) {
        if (startsWithLead(delivered, language))
            return TextModuleCommand(Unsure{});
        return std::nullopt;
    }
    const QString key = TextModuleRules::matchKey(*raw);
    std::optional<QString> lead;
    for (const QString& phrase : leadPhrases(language))
        if ((key == phrase || key.startsWith(phrase + u' ')) && (!lead || phrase.size() > lead->size()))
            lead = phrase;
    if (!lead)
        return std::nullopt;
    const QString rest = key == *lead ? QString() : key.mid(lead->size() + 1);
    for (const QString& suffix : literalSuffixes(language))
        if (rest == suffix || rest.endsWith(u' ' + suffix))
            return TextModuleCommand(Literal{literalText(*raw, wordCount(suffix))});
    if (rest.isEmpty())
        return TextModuleCommand(NotFound{QString()});
    QList<TextModule> found;
    for (const TextModule& module : modules)
        if (module.isEnabled && textModuleMatchKeys(module).contains(rest))
            found.append(module);
    if (found.size() == 1)
        return TextModuleCommand(Hit{found.first()});
    if (found.size() > 1)
        return TextModuleCommand(Ambiguous{});
    return TextModuleCommand(NotFound{notFoundQuery(*raw, wordCount(*lead))});
}

QString TextModuleCommandRules::literalText(const QString& text, int words) {
    using namespace detail_TextModuleCommandRules;
    QStringList list = spokenWords(text);
    while (!list.isEmpty()) {
        const QString trimmedLast = cut(list.last(), false, true, false);
        if (!trimmedLast.isEmpty()) {
            list.last() = trimmedLast;
            break;
        }
        list.removeLast();
    }
    list = list.mid(0, std::max<qsizetype>(0, list.size() - words));
    return list.join(u' ');
}

QString TextModuleCommandRules::notFoundQuery(const QString& text, int words) {
    using namespace detail_TextModuleCommandRules;
    const QString rest = cut(spokenWords(text).mid(words).join(u' '), true, true, true);
    return chars::prefix(rest, 80).toString();
}

std::optional<QString> TextModuleCommandRules::leadWord(const QString& language) {
    using namespace detail_TextModuleCommandRules;
    const QStringList leads = leadPhrases(language);
    if (leads.isEmpty())
        return std::nullopt;
    return upperFirst(leads.first());
}

std::optional<QString> TextModuleCommandRules::spokenHint(const QString& language, const QString& name) {
    const auto lead = leadWord(language);
    if (!lead)
        return std::nullopt;
    const bool german = QStringList{QStringLiteral("textbaustein"), QStringLiteral("text baustein")}.contains(
        lead->toLower());
    const QString text = *lead + u' ' + name;
    return german ? QStringLiteral("\u201E") + text + QStringLiteral("\u201C")
                  : QStringLiteral("\u201C") + text + QStringLiteral("\u201D");
}

TextModuleCommandRules::SpeechHints
TextModuleCommandRules::speechHints(const QString& language, const QList<TextModule>& modules,
                                    const std::function<std::optional<WallTime>(const QUuid&)>& lastUsed) {
    using namespace detail_TextModuleCommandRules;
    struct Entry {
        const TextModule* module;
        WallTime used;
    };
    std::vector<Entry> ordered;
    for (const TextModule& module : modules)
        if (module.isEnabled)
            ordered.push_back(
                {&module, (lastUsed ? lastUsed(module.id) : std::nullopt).value_or(WallTime::min())});
    std::stable_sort(ordered.begin(), ordered.end(), [](const Entry& a, const Entry& b) {
        if (a.used != b.used)
            return a.used > b.used;
        if (a.module->updatedAt != b.module->updatedAt)
            return a.module->updatedAt > b.module->updatedAt;
        return a.module->id.toString(QUuid::WithoutBraces).toUpper() <
               b.module->id.toString(QUuid::WithoutBraces).toUpper();
    });
    SpeechHints hints;
    for (const Entry& e : ordered)
        for (const QString& name : QStringList{e.module->title} + e.module->spokenAliases)
            if (hints.names.size() < 100)
                hints.names.append(name);
    for (const QString& lead : leadPhrases(language))
        hints.leadWords.append(upperFirst(lead));
    return hints;
}

} // namespace zv
