#include "stores/TextModuleRules.h"

#include "text/Characters.h"

#include <QJsonArray>

#include <string>

namespace zv::detail_TextModuleRules {

constexpr char32_t kHeldStar = 0xE000;

QString fromScalars(const std::u32string& scalars) {
    return QString::fromUcs4(scalars.data(), qsizetype(scalars.size()));
}

std::u32string toScalars(const QString& text) {
    const QList<uint> list = text.toUcs4();
    return std::u32string(list.begin(), list.end());
}

QString restoreStars(QString text) {
    return text.replace(QChar(0xE000), u'*');
}

} // namespace zv::detail_TextModuleRules

namespace zv {

QString TextModuleRules::toRaw(ParseError error) {
    switch (error) {
    case ParseError::unexpectedClose:
        return QStringLiteral("unexpected_close");
    case ParseError::nestedField:
        return QStringLiteral("nested_field");
    case ParseError::unclosedField:
        return QStringLiteral("unclosed_field");
    case ParseError::tooManyFields:
        return QStringLiteral("too_many_fields");
    case ParseError::defaultWithoutChoice:
        return QStringLiteral("default_without_choice");
    case ParseError::emptyField:
        return QStringLiteral("empty_field");
    case ParseError::nameTooLong:
        return QStringLiteral("name_too_long");
    case ParseError::tooManyOptions:
        return QStringLiteral("too_many_options");
    case ParseError::multipleDefaults:
        return QStringLiteral("multiple_defaults");
    case ParseError::emptyOption:
        return QStringLiteral("empty_option");
    case ParseError::duplicateOption:
        return QStringLiteral("duplicate_option");
    case ParseError::optionIsSessionCommand:
        return QStringLiteral("option_is_session_command");
    }
    return {};
}

bool TextModuleRules::isTrimmed(char32_t c) {
    switch (c) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x85:
    case 0xA0:
    case 0x2007:
    case 0x202F:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return QChar::category(c) == QChar::Separator_Space;
    }
}

QString TextModuleRules::trimmed(const QString& text) {
    using namespace detail_TextModuleRules;
    const std::u32string s = toScalars(text);
    std::size_t begin = 0, end = s.size();
    while (begin < end && isTrimmed(s[begin]))
        ++begin;
    while (end > begin && isTrimmed(s[end - 1]))
        --end;
    return fromScalars(s.substr(begin, end - begin));
}

bool TextModuleRules::isValidName(const QString& name) {
    return !trimmed(name).isEmpty() && name.toUtf8().size() <= kMaxNameBytes &&
           chars::count(name) <= kMaxNameCharacters;
}

QString TextModuleRules::matchKey(const QString& text) {
    using namespace detail_TextModuleRules;
    const std::u32string s = toScalars(text.normalized(QString::NormalizationForm_C).toLower());
    std::u32string key;
    bool gap = false;
    for (char32_t c : s) {
        if (!chars::isLetterMarkOrNumber(c)) {
            gap = true;
            continue;
        }
        if (gap && !key.empty())
            key += U' ';
        gap = false;
        key += c;
    }
    return fromScalars(key);
}

const QStringList& TextModuleRules::sessionCommands() {
    static const QStringList phrases = {
        QStringLiteral("nächstes feld"),       QStringLiteral("vorheriges feld"),
        QStringLiteral("feld bestätigen"),     QStringLiteral("feld löschen"),
        QStringLiteral("textbaustein fertig"), QStringLiteral("textbaustein abbrechen"),
        QStringLiteral("next field"),          QStringLiteral("previous field"),
        QStringLiteral("confirm field"),       QStringLiteral("clear field"),
        QStringLiteral("finish text block"),   QStringLiteral("cancel text block"),
    };
    return phrases;
}

const QStringList& TextModuleRules::reservedNames() {
    static const QStringList names = {QStringLiteral("fertig"), QStringLiteral("abbrechen")};
    return names;
}

const QStringList& TextModuleRules::literalSuffixes() {
    static const QStringList suffixes = {QStringLiteral("ausgeschrieben"), QStringLiteral("spelled out")};
    return suffixes;
}

bool TextModuleRules::containsPrivateUse(const QString& text) {
    return text.contains(QChar(0xE000));
}

std::optional<QString> TextModuleRules::validate(const QString& title, const QStringList& aliases,
                                                 const QString& body, int schemaVersion) {
    if (schemaVersion != 1)
        return QStringLiteral("schema_unsupported");
    if (!isValidName(title))
        return QStringLiteral("title");
    if (aliases.size() > kMaxAliases)
        return QStringLiteral("too_many_aliases");
    QStringList seen;
    for (const QString& name : QStringList{title} + aliases) {
        if (!isValidName(name))
            return QStringLiteral("alias");
        const QString key = matchKey(name);
        if (key.isEmpty())
            return QStringLiteral("alias");
        if (reservedNames().contains(key))
            return QStringLiteral("reserved_name");
        for (const QString& suffix : literalSuffixes())
            if (key == suffix || key.endsWith(u' ' + suffix))
                return QStringLiteral("literal_suffix");
        if (seen.contains(key))
            return QStringLiteral("duplicate_alias");
        seen.append(key);
    }
    if (body.toUtf8().size() > kMaxBodyBytes || chars::count(body) > kMaxBodyCharacters)
        return QStringLiteral("body_too_long");
    if (trimmed(body).isEmpty())
        return QStringLiteral("empty_body");
    if (containsPrivateUse(body))
        return QStringLiteral("private_use_char");
    if (auto parsed = TextModuleDocument::parse(body); !parsed)
        return QStringLiteral("source_") + toRaw(parsed.error().error);
    return std::nullopt;
}

std::expected<TextModuleDocument, TextModuleRules::ParseFailure>
TextModuleDocument::parse(const QString& body) {
    using namespace detail_TextModuleRules;
    using TextModuleRules::ParseError;
    using TextModuleRules::ParseFailure;
    const std::u32string s = toScalars(body);
    const std::size_t n = s.size();
    auto at = [&](std::size_t p, char32_t c) { return p < n && s[p] == c; };
    auto twice = [&](std::size_t p, char32_t c) { return at(p, c) && at(p + 1, c); };
    // An escape at p (a backslash with something after it): the scalars it stands for and its length.
    auto escape = [&](std::size_t p, bool inside) -> std::pair<std::u32string, std::size_t> {
        if (twice(p + 1, U'['))
            return {U"[[", 3};
        if (twice(p + 1, U']'))
            return {U"]]", 3};
        if (at(p + 1, U'*'))
            return {std::u32string(1, inside ? kHeldStar : U'*'), 2};
        if (at(p + 1, U'|') || at(p + 1, U'\\'))
            return {std::u32string(1, s[p + 1]), 2};
        return {U"\\", 1};
    };

    TextModuleDocument document;
    std::u32string buffer;
    int fields = 0;
    std::size_t p = 0;
    while (p < n) {
        if (s[p] == U'\\' && p + 1 < n) {
            const auto [text, length] = escape(p, false);
            buffer += text;
            p += length;
            continue;
        }
        if (twice(p, U']'))
            return std::unexpected(ParseFailure{ParseError::unexpectedClose, qsizetype(p)});
        if (!twice(p, U'[')) {
            buffer += s[p++];
            continue;
        }
        // A field opened at `start`.
        const std::size_t start = p;
        auto fail = [start](ParseError e) { return std::unexpected(ParseFailure{e, qsizetype(start)}); };
        std::vector<std::u32string> parts(1);
        std::size_t q = p + 2;
        while (true) {
            if (q >= n)
                return fail(ParseError::unclosedField);
            if (s[q] == U'\\' && q + 1 < n) {
                const auto [text, length] = escape(q, true);
                parts.back() += text;
                q += length;
                continue;
            }
            if (twice(q, U'['))
                return fail(ParseError::nestedField);
            if (twice(q, U']')) {
                q += 2;
                break;
            }
            if (s[q] == U'|')
                parts.emplace_back();
            else
                parts.back() += s[q];
            ++q;
        }
        if (fields == TextModuleRules::kMaxFields)
            return fail(ParseError::tooManyFields);
        if (!buffer.empty()) {
            document.segments.append(Text{fromScalars(buffer)});
            buffer.clear();
        }
        ++fields;
        if (parts.size() == 1) {
            if (TextModuleRules::trimmed(fromScalars(parts[0])).startsWith(u'*'))
                return fail(ParseError::defaultWithoutChoice);
            const QString label = TextModuleRules::trimmed(restoreStars(fromScalars(parts[0])));
            if (!TextModuleRules::isValidName(label))
                return fail(label.isEmpty() ? ParseError::emptyField : ParseError::nameTooLong);
            document.segments.append(TextModuleField(TextModuleFieldCase::Jump{label}));
        } else {
            if (parts.size() > std::size_t(TextModuleRules::kMaxOptions))
                return fail(ParseError::tooManyOptions);
            TextModuleFieldCase::Choice choice;
            QStringList keys;
            for (const std::u32string& part : parts) {
                QString option = TextModuleRules::trimmed(fromScalars(part));
                if (option.startsWith(u'*')) {
                    if (choice.defaultIndex)
                        return fail(ParseError::multipleDefaults);
                    option = TextModuleRules::trimmed(option.mid(1));
                    choice.defaultIndex = int(choice.options.size());
                }
                option = restoreStars(option);
                if (!TextModuleRules::isValidName(option))
                    return fail(TextModuleRules::trimmed(option).isEmpty() ? ParseError::emptyOption
                                                                           : ParseError::nameTooLong);
                const QString key = TextModuleRules::matchKey(option);
                if (key.isEmpty())
                    return fail(ParseError::emptyOption);
                if (keys.contains(key))
                    return fail(ParseError::duplicateOption);
                if (TextModuleRules::sessionCommands().contains(key))
                    return fail(ParseError::optionIsSessionCommand);
                keys.append(key);
                choice.options.append(option);
            }
            document.segments.append(TextModuleField(choice));
        }
        p = q;
    }
    if (!buffer.empty())
        document.segments.append(Text{fromScalars(buffer)});
    return document;
}

QString TextModuleDocument::previewText() const {
    QString out;
    for (const Segment& segment : segments) {
        if (const auto* text = std::get_if<Text>(&segment)) {
            out += text->text;
            continue;
        }
        const auto& field = std::get<TextModuleField>(segment);
        if (const auto* jump = std::get_if<TextModuleFieldCase::Jump>(&field)) {
            out += u'[' + jump->label + u']';
            continue;
        }
        const auto& choice = std::get<TextModuleFieldCase::Choice>(field);
        if (choice.defaultIndex)
            out += choice.options.value(*choice.defaultIndex);
        else
            out += u'[' + choice.options.join(QStringLiteral(" | ")) + u']';
    }
    return out;
}

QList<TextModuleField> TextModuleDocument::fields() const {
    QList<TextModuleField> out;
    for (const Segment& segment : segments)
        if (const auto* field = std::get_if<TextModuleField>(&segment))
            out.append(*field);
    return out;
}

QStringList textModuleMatchKeys(const TextModule& module) {
    QStringList out{TextModuleRules::matchKey(module.title)};
    for (const QString& alias : module.spokenAliases)
        out.append(TextModuleRules::matchKey(alias));
    return out;
}

qsizetype textModuleByteSize(const TextModule& module) {
    qsizetype total = module.title.toUtf8().size() + module.bodySource.toUtf8().size();
    for (const QString& alias : module.spokenAliases)
        total += alias.toUtf8().size();
    return total;
}

QJsonObject encodeTextModule(const TextModule& module, QJsonValue (*date)(WallTime)) {
    return QJsonObject{
        {QStringLiteral("id"), module.id.toString(QUuid::WithoutBraces).toUpper()},
        {QStringLiteral("title"), module.title},
        {QStringLiteral("spokenAliases"), QJsonArray::fromStringList(module.spokenAliases)},
        {QStringLiteral("bodySource"), module.bodySource},
        {QStringLiteral("isEnabled"), module.isEnabled},
        {QStringLiteral("schemaVersion"), module.schemaVersion},
        {QStringLiteral("revision"), module.revision},
        {QStringLiteral("updatedAt"), date(module.updatedAt)},
    };
}

std::optional<TextModule> decodeTextModule(const QJsonValue& value,
                                           std::optional<WallTime> (*date)(const QJsonValue&)) {
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    auto isInteger = [](const QJsonValue& v) {
        return v.isDouble() && v.toDouble() == double(v.toInteger()) && std::abs(v.toDouble()) < 9.0e15;
    };
    const QJsonValue id = o.value(QStringLiteral("id")), title = o.value(QStringLiteral("title")),
                     aliases = o.value(QStringLiteral("spokenAliases")),
                     body = o.value(QStringLiteral("bodySource")),
                     enabled = o.value(QStringLiteral("isEnabled")),
                     schema = o.value(QStringLiteral("schemaVersion")),
                     revision = o.value(QStringLiteral("revision")),
                     updated = o.value(QStringLiteral("updatedAt"));
    if (!id.isString() || !title.isString() || !aliases.isArray() || !body.isString() || !enabled.isBool() ||
        !isInteger(schema) || !isInteger(revision))
        return std::nullopt;
    TextModule module;
    module.id = QUuid::fromString(id.toString());
    if (module.id.isNull())
        return std::nullopt;
    for (const QJsonValue& alias : aliases.toArray()) {
        if (!alias.isString())
            return std::nullopt;
        module.spokenAliases.append(alias.toString());
    }
    const auto when = date(updated);
    if (!when)
        return std::nullopt;
    module.title = title.toString();
    module.bodySource = body.toString();
    module.isEnabled = enabled.toBool();
    module.schemaVersion = int(schema.toInteger());
    module.revision = int(revision.toInteger());
    module.updatedAt = *when;
    return module;
}

} // namespace zv
