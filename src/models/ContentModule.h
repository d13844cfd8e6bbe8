#pragma once
// The specialty vocabularies (medical, legal): their contexts, flags, retention and interface texts.
// Texts are the German wording, which is also the key for other interface languages.

#include "models/Retention.h"
#include "models/ZVIcon.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace zv {

struct ContentModule {
    struct Context {
        QString key;
        QString label;
        bool operator==(const Context&) const = default;
    };
    struct RecognizedApp {
        QString name;
        QString host;
        // Identified by the host of its web application.
        bool operator==(const RecognizedApp& o) const { return host == o.host; }
    };
    struct Copy {
        QString adaptiveFootnote;
        QString verticalFootnote;
        QString contextRowTitle;
        QString recognizedAppsTitle;
        QString recognizedAppsIntro;
        std::vector<RecognizedApp> recognizedApps;
        QString detectionDisabledBody;
        QString retentionRowTitle;
        QString retentionRowSubtitle;
        QString retentionConfirmNoun;
        QString retentionConfirmTitleNoun;
        QString welcomeTitle;
        QStringList welcomeBody;
        QString welcomeImage;
        std::optional<QString> setupRecognizedChoiceTitle;
        std::optional<QString> setupRecognizedChoiceBody;
        QString setupPunctuationBody;
        QString setupPunctuationExample;
        QString setupPlainExample;
        std::optional<QString> setupSuccessRecognized;
        QString setupBuiltInTerms;
        QString setupNamesBody;
        QString setupNamesPlaceholder;
        QString setupDoneSettings;
        QString setupOfferMessage;
        QString setupOfferDetail;
        bool operator==(const Copy&) const = default;
    };

    QString slug;
    QString displayName;
    ZVIcon icon = ZVIcon::stethoscope;
    std::vector<Context> contexts;
    bool forcesEnhancement = false;
    bool forcesLiveStyle = false;
    bool hasOwnRetention = false;
    HistoryRetention defaultRetention = HistoryRetention::unlimited;
    bool usesDictationDevices = false;
    Copy copy;

    bool operator==(const ContentModule&) const = default;

    // The catalogue, medical then legal; built once, immutable, safe to read from any thread.
    static const std::vector<ContentModule>& all();
    // Exact slug match (canonical equivalence, letter case counts).
    static const ContentModule* find(const QString& slug);
    // The module owning a context key; with a repeated key the later module wins.
    static const ContentModule* lookup(const QString& contextKey);
    static const QHash<QString, const ContentModule*>& byContextKey();
};

} // namespace zv
