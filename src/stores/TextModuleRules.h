#pragma once
// The rules of text modules that need no store: the body grammar of jump and choice fields with
// its parser and twelve error codes, the plain preview of a body, the name test and the match key
// under which spoken names are compared, the validation of a whole module (first failing code),
// and the stored JSON form of a module. All pure.

#include "paste/TextModule.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <expected>
#include <optional>
#include <variant>

namespace zv {

// A field of a body: a stop with a label, or a choice among options.
namespace TextModuleFieldCase {
struct Jump {
    QString label;
    bool operator==(const Jump&) const = default;
};
struct Choice {
    QStringList options;
    std::optional<int> defaultIndex;
    bool operator==(const Choice&) const = default;
};
} // namespace TextModuleFieldCase
using TextModuleField = std::variant<TextModuleFieldCase::Jump, TextModuleFieldCase::Choice>;

namespace TextModuleRules {

enum class ParseError {
    unexpectedClose,
    nestedField,
    unclosedField,
    tooManyFields,
    defaultWithoutChoice,
    emptyField,
    nameTooLong,
    tooManyOptions,
    multipleDefaults,
    emptyOption,
    duplicateOption,
    optionIsSessionCommand,
};
// "unexpected_close", "nested_field", …
QString toRaw(ParseError error);

struct ParseFailure {
    ParseError error = ParseError::unexpectedClose;
    qsizetype offset = 0; // in Unicode scalars from the start of the body
    bool operator==(const ParseFailure&) const = default;
};

inline constexpr int kMaxFields = 32;
inline constexpr int kMaxOptions = 20;
inline constexpr int kMaxNameCharacters = 80;
inline constexpr int kMaxNameBytes = 320;
inline constexpr int kMaxAliases = 5;
inline constexpr int kMaxBodyBytes = 65536;
inline constexpr int kMaxBodyCharacters = 20000;

// The blanks cut from both ends of names, labels, options and bodies.
bool isTrimmed(char32_t scalar);
QString trimmed(const QString& text);
// Not blank, at most 320 UTF-8 bytes and 80 characters (both before trimming).
bool isValidName(const QString& name);
// NFC, lower-cased, letters, marks and numbers with one space wherever anything else stood.
QString matchKey(const QString& text);
// The twelve phrases that steer a module once inserted, lower case, German first.
const QStringList& sessionCommands();
const QStringList& reservedNames();
const QStringList& literalSuffixes();
bool containsPrivateUse(const QString& text);
// The first failing rule's code, or none for a valid module.
std::optional<QString> validate(const QString& title, const QStringList& aliases, const QString& body,
                                int schemaVersion);

} // namespace TextModuleRules

struct TextModuleDocument {
    struct Text {
        QString text;
        bool operator==(const Text&) const = default;
    };
    using Segment = std::variant<Text, TextModuleField>;
    QList<Segment> segments;
    bool operator==(const TextModuleDocument&) const = default;

    static std::expected<TextModuleDocument, TextModuleRules::ParseFailure> parse(const QString& body);
    QString previewText() const;
    QList<TextModuleField> fields() const;
};

// The match keys of the title and then of every alias, empty ones included.
QStringList textModuleMatchKeys(const TextModule& module);
// UTF-8 bytes of the title, the aliases and the body.
qsizetype textModuleByteSize(const TextModule& module);

// The stored form of a module: the eight keys, all required; `updatedAt` in the containing
// document's date form, written and read by a pure conversion of that document.
QJsonObject encodeTextModule(const TextModule& module, QJsonValue (*date)(WallTime));
std::optional<TextModule> decodeTextModule(const QJsonValue& value,
                                           std::optional<WallTime> (*date)(const QJsonValue&));

} // namespace zv
