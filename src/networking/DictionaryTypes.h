#pragma once
// The personal dictionary's records (entries, learnt pairs, replacement rules, learning batches
// and observation keys) with their stored JSON form; the service's dictionary document as the
// client reads it (tolerant per entry, strict in its structure, with the completeness rule of the
// learning schema), and the save and learning bodies.
//
// Texts of these records are equal when their NFC forms are equal (case and spaces count).

#include "base/Clock.h"

#include <QByteArray>
#include <QHashFunctions>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <array>
#include <expected>
#include <map>
#include <optional>

namespace zv {

enum class DictionaryWordSource { Manual, Auto };
// "manual" and "auto".
QString toRaw(DictionaryWordSource source);
std::optional<DictionaryWordSource> dictionaryWordSourceFromRaw(const QString& raw);

// NFC equality of two texts (canonically equivalent texts are equal).
bool dictionaryTextsEqual(const QString& a, const QString& b);
// Orders texts by Unicode code point (not by UTF-16 code unit).
bool codePointLess(QStringView a, QStringView b);
struct CodePointLess {
    bool operator()(const QString& a, const QString& b) const { return codePointLess(a, b); }
};

// A text derived from N source texts (a key), made on first use and kept with shared copies of
// the sources it was made from. It stays valid while the sources still share those copies' data:
// changing a text detaches it from the copy kept here, which makes the key again. Copies of the
// owning value carry it along. Not for values used by several threads at once.
template <int N> class DerivedText {
public:
    template <class Make> const QString& get(const std::array<const QString*, N>& sources, Make make) const {
        bool valid = made_;
        for (int i = 0; i < N && valid; ++i)
            valid = sources[i]->constData() == sources_[i].constData() &&
                    sources[i]->size() == sources_[i].size();
        if (!valid) {
            for (int i = 0; i < N; ++i)
                sources_[i] = *sources[i];
            value_ = make();
            made_ = true;
        }
        return value_;
    }

private:
    mutable std::array<QString, N> sources_;
    mutable QString value_;
    mutable bool made_ = false;
};

// One learnt spelling pair: what the recogniser wrote, what the user corrected it to, and the
// language of the dictation it was seen in.
struct DictionaryCorrection {
    QString from;
    QString to;
    QString language;
    bool operator==(const DictionaryCorrection& other) const;
    // correctionKey's value, kept with the pair.
    DerivedText<3> keyCache;
};
// The identity of a pair wherever pairs are deduplicated or looked up:
// NFC(from) U+0001 NFC(to) U+0001 lowercase(language). Neither side is trimmed or case-folded.
// The pair's form answers from the key kept with it: the reference lives as long as the pair
// and its texts stay unchanged (copy it to keep it longer).
const QString& correctionKey(const DictionaryCorrection& pair);
QString correctionKey(const QString& from, const QString& to, const QString& language);
// Ascending by key (which orders by from, then to, then language); stable.
void sortCorrections(QList<DictionaryCorrection>& pairs);
size_t qHash(const DictionaryCorrection& pair, size_t seed = 0);

// One entry of the dictionary: the written form as stored, where it came from, when it was made,
// and the learnt pairs whose target it is.
struct DictionaryWord {
    QString word;
    DictionaryWordSource source = DictionaryWordSource::Manual;
    WallTime createdAt;
    QList<DictionaryCorrection> corrections;
    bool operator==(const DictionaryWord& other) const;
    // The word's keys (see DictionaryWordList::wordKey and compactKey), kept with the entry.
    DerivedText<1> wordKeyCache;
    DerivedText<1> compactKeyCache;
};

// A spoken-to-written replacement, identified by its id.
struct ReplacementRule {
    QUuid id;
    QString original;
    QString replacement;
    bool enabled = true;
    bool operator==(const ReplacementRule& other) const;
};

// One applied learning step as the application shows it and hands it back to undo it.
struct DictionaryLearningBatch {
    QUuid id;
    QStringList words;
};

// One observed correction in the learning code: who, in which learning generation, after which
// dictation, which pair and which target word key.
struct LearningObservationKey {
    qint64 owner = 0;
    qint64 generation = 0;
    QString dictationID;
    QString pair;
    QString target;
    bool operator==(const LearningObservationKey&) const = default;
    bool operator<(const LearningObservationKey& other) const;
};
size_t qHash(const LearningObservationKey& key, size_t seed = 0);

// The stored JSON forms (keys in the fixed order word, source, createdAt, corrections; from, to,
// language; id, original, replacement, enabled; dates as seconds since 2001-01-01 UTC). Decoding
// fails as a whole on the first bad object.
QByteArray encodeDictionaryWords(const QList<DictionaryWord>& words);
std::optional<QList<DictionaryWord>> decodeDictionaryWords(const QByteArray& json);
// Every word of the array that reads, and how many entries did not; none when it is no array.
struct ReadableDictionaryWords {
    QList<DictionaryWord> words;
    int unreadable = 0;
};
std::optional<ReadableDictionaryWords> decodeReadableDictionaryWords(const QByteArray& json);
QByteArray encodeDictionaryCorrections(const QList<DictionaryCorrection>& pairs);
std::optional<QList<DictionaryCorrection>> decodeDictionaryCorrections(const QByteArray& json);
QByteArray encodeReplacementRules(const QList<ReplacementRule>& rules);
std::optional<QList<ReplacementRule>> decodeReplacementRules(const QByteArray& json);
// A JSON array of texts, in the order given.
QByteArray encodeDictionaryTexts(const QStringList& texts);
std::optional<QStringList> decodeDictionaryTexts(const QByteArray& json);
// A JSON object from text to date, members in ascending code-point order.
using DictionaryDates = std::map<QString, WallTime, CodePointLess>;
QByteArray encodeDictionaryDates(const DictionaryDates& dates);
std::optional<DictionaryDates> decodeDictionaryDates(const QByteArray& json);
// A date as the stored form holds it (a double of seconds since 2001): the same point in time
// comes back from a round trip through the cache.
WallTime storedDictionaryDate(WallTime time);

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

// The whole local state for the save; rule ids are not sent.
struct DictionarySave {
    QList<DictionaryWord> words;
    QList<ReplacementRule> replacements;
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
