#pragma once
// The service's dictionary document as the client reads it (tolerant per entry, strict in its
// structure, with the completeness rule of the learning schema), and the save and learning bodies.

#include "base/Clock.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <expected>
#include <optional>

namespace zv {

enum class DictionaryWordSource { Manual, Auto };

struct DictionaryCorrection {
    QString from;
    QString to;
    QString language;
    bool operator==(const DictionaryCorrection&) const = default;
};

struct DictionaryLearningCandidate {
    QString id;
    QString from;
    QString to;
    std::optional<QString> alternativeOf;
    bool startsSentence = false;
    bool operator==(const DictionaryLearningCandidate&) const = default;
};

struct DictionaryResponse {
    struct Word {
        QString word;
        DictionaryWordSource source = DictionaryWordSource::Manual;
        WallTime createdAt;
        QList<DictionaryCorrection> corrections;
        bool hasCorrectionsMetadata = false;
        bool hasValidSchemaFields = false;
        bool operator==(const Word&) const = default;
    };
    struct Replacement {
        QString original;
        QString replacement;
        bool enabled = true;
        bool hasValidSchemaFields = false;
        bool operator==(const Replacement&) const = default;
    };
    QList<Word> dictionary;
    QList<Replacement> wordReplacements;
    std::optional<QString> revision;
    qint64 learningSchema = 0;
    std::optional<QStringList> learningBlockedWords;
    bool operator==(const DictionaryResponse&) const = default;
};

inline const QString kIncompleteLearningSchema =
    QStringLiteral("Lernschema ohne vollständigen gültigen Bestand");

// `now` stands in for creation times that are missing or unreadable.
std::expected<DictionaryResponse, QString> decodeDictionaryResponse(const QByteArray& body, WallTime now);
std::expected<DictionaryResponse::Word, QString> decodeDictionaryWord(const QJsonValue& element,
                                                                      WallTime now);
std::optional<WallTime> parseDictionaryDate(const QString& text);
std::optional<bool> decodeLenientBool(const QJsonValue& value);
std::optional<QString> decodeLenientString(const QJsonValue& value);

// A word as the caller holds it, for the save.
struct DictionaryWordForSave {
    QString word;
    DictionaryWordSource source = DictionaryWordSource::Manual;
    WallTime createdAt;
    QList<DictionaryCorrection> corrections;
};
struct DictionaryReplacementForSave {
    QString original;
    QString replacement;
    bool enabled = true;
};

struct DictionarySave {
    QList<DictionaryWordForSave> words;
    QList<DictionaryReplacementForSave> replacements;
    std::optional<QString> expectedRevision;
    QStringList blockedWords;
    bool learningSchemaMode = false;
};
QJsonObject dictionaryPutBody(const DictionarySave& save);
// ISO 8601 internet date-time in UTC without fractional seconds.
QString dictionaryDateText(WallTime time);

struct DictionaryPutReply {
    std::optional<bool> success;
    std::optional<QString> error;
    std::optional<QString> revision;
};
std::optional<DictionaryPutReply> readDictionaryPutReply(const QByteArray& body);

struct DictionaryLearningReply {
    bool success = false;
    QStringList acceptedIDs;
    std::optional<qint64> screenedOut;
    std::optional<qint64> checked;
    bool operator==(const DictionaryLearningReply&) const = default;
};
std::expected<DictionaryLearningReply, QString> decodeDictionaryLearningReply(const QByteArray& body);

// A save refused because the service holds a newer document.
struct DictionaryStaleError {
    DictionaryResponse current;
    bool operator==(const DictionaryStaleError&) const = default;
};

} // namespace zv
