#pragma once
// The configuration of one speech stream: its first message, one JSON text message. Optional
// fields are left out when absent; flags that only ever read true are absent otherwise.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace zv {

class SettingsStore;

struct DictationConfig {
    struct LanguageSpec {
        QString main;
        QStringList additional;
        bool operator==(const LanguageSpec&) const = default;
    };
    struct WordReplacement {
        QString from;
        QString to;
        bool operator==(const WordReplacement&) const = default;
    };

    QString context = QStringLiteral("default");
    LanguageSpec language;
    bool multilingual = true;
    QStringList dictionary;
    std::vector<WordReplacement> wordReplacements;
    QString punctuationMode = QStringLiteral("keep");
    bool zodiMarkers = true;
    bool dictationCommands = true;
    QStringList disabledCommands;
    bool removeFillerWords = false;
    QStringList fillerWords;
    bool lowercase = false;
    std::optional<bool> dropFinalPeriod;
    std::optional<bool> fewerCommas;
    bool realtime = true;
    bool liveEnhanceRequested = false;
    QString mode = QStringLiteral("standard");
    std::optional<QString> shadowCorrelationId;
    std::optional<QString> targetLanguage;
    std::optional<QStringList> dictionaryTerms;
    std::optional<QString> precedingContext;
    std::optional<QString> followingContext;
    std::optional<QString> sourceDictationId;
    std::optional<bool> epochMode;
    std::optional<bool> keepEngineMarks;
    std::optional<QString> sttEngine;
    bool ack = true;
    std::optional<QString> audioCodec;

    bool operator==(const DictationConfig&) const = default;

    // What a dictation start brings to the builder besides the settings. The neighbours that
    // know the dictionary and the text modules fill it in.
    struct Inputs {
        struct Rule {
            QString original;
            QString replacement;
            bool enabled = true;
        };
        QStringList manualWords;
        std::vector<Rule> replacementRules;
        std::optional<QString> appCategory;
        std::optional<QString> explicitModule;
        std::optional<bool> commandsActive; // absent: the voice edit command setting
        bool styleForced = false;
        std::optional<QString> precedingContext;
        std::optional<QString> sourceDictationId;
        std::optional<bool> translationOverride; // absent: the translation setting
        // Titles and spoken aliases of the enabled text modules, most recently used module first;
        // absent while the library is not loaded.
        std::optional<QStringList> textModuleNames;
    };

    // The configuration of a dictation from the settings and the start's inputs; never fails.
    static DictationConfig makeForDictation(const SettingsStore& settings, const Inputs& inputs);
    // The context a dictation runs in: an explicit module's choice, a vertical module's choice,
    // or the one the front application's category names.
    static QString resolveModuleContext(const SettingsStore& settings,
                                        const std::optional<QString>& appCategory,
                                        const std::optional<QString>& explicitModule);

    // Compact JSON, keys named after the fields.
    QByteArray toJson() const;

    // True for "de", "de-…" and "de_…", in any case.
    static bool isGermanLanguage(const QString& code);
    // The base list unchanged, then each trimmed extra entry that neither the base nor an
    // earlier extra holds (ignoring case); empty extras are dropped.
    static QStringList mergeTerms(const QStringList& base, const QStringList& extra);
    // The tester's engine choice when it is exactly "1", "2" or "3".
    static std::optional<QString> selectedSttEngine(bool testerActive, const QString& choice);
};

} // namespace zv
