#pragma once
// How the text of a dictation reaches the user, and the controller's record of one dictation: what
// was known at its start and what a later rescue must repeat; and what processing decided.

#include "base/Clock.h"
#include "editing/EditOverrideRule.h"
#include "models/EditCommand.h"
#include "models/ModuleMode.h"
#include "paste/TextModuleCommand.h"
#include "paste/TextModuleStarter.h"
#include "stream/DictationConfig.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace zv {

enum class DictationOutputMode { standard, direct, liveCollection, panelLive };

// Text goes out live while speaking in these modes (and in agent capture).
inline bool deliversLive(DictationOutputMode mode) {
    return mode == DictationOutputMode::direct || mode == DictationOutputMode::panelLive;
}

// What the processing of a dictation's final text decided: the text as it came and as it goes
// out, whether it was an assistant request or a field dictation, and the command, text module or
// edit it turned out to be (the result routing takes each once).
struct DictationOutcome {
    QString rawResult;
    bool wasAssistant = false;
    bool wasFieldDictation = false;
    EnhancementLevel appliedEnhancement = EnhancementLevel::none;
    bool demoTriggerMissing = false;
    std::optional<QString> richMarkupText;
    bool pendingDiagPosthocS4 = false;
    std::optional<EditCommandRequest> editCommand;
    std::optional<TextModuleCommand> textModuleCommand;
    std::optional<TextModuleStarter::Request> textModuleRequest;
};

struct DictationRunRecord {
    std::optional<QString> contextKey;
    std::optional<QString> module;
    std::optional<QString> practiceModule;
    bool isExercise = false;
    bool isOnboardingDemo = false;
    bool hardwareTriggered = false;
    std::optional<QString> inputDeviceUID;
    bool startToneAudible = false;
    QString editLangMain;
    QStringList editLangAdditional;
    bool translationActive = false;
    bool commandsActive = false;
    std::optional<QString> cleanupPunctuationMode;
    std::optional<bool> cleanupZodiMarkers;
    bool shadowActive = false;
    QStringList shadowTerms;
    std::optional<QString> fanoutCorrId;
    QStringList rescueTerms;
    std::vector<DictationConfig::WordReplacement> rescueReplacements;
    QStringList rescueDisabledCommands;
    bool rescueMultilingual = true;
    bool rescueRemoveFillers = false;
    QStringList rescueFillerWords;
    bool rescueLowercase = false;
    std::optional<WallTime> recordingStartedAt;
    std::optional<double> recordingDuration;
    bool rescueUILatch = false;
    std::optional<QString> cleanupContextKey;
    std::optional<QString> cleanupWireContext;
    // The edit commands' target (the anchored application and its page's host, else the front
    // application and its page's), read at the start when commands or live output may need it.
    std::optional<EditTarget> editContext;
    // The front application's edit-command rule, when one applies.
    std::optional<EditOverrideRule> editOverride;

    // The rescue parameters and the clean-up copies from the configuration the stream was started
    // with, so a rescue asks the service exactly as the live stream did.
    void takeParameters(const DictationConfig& config) {
        rescueTerms = config.dictionary;
        for (const DictationConfig::WordReplacement& r : config.wordReplacements)
            rescueTerms << r.from;
        rescueReplacements = config.wordReplacements;
        rescueDisabledCommands = config.disabledCommands;
        rescueMultilingual = config.multilingual;
        rescueRemoveFillers = config.removeFillerWords;
        rescueFillerWords = config.fillerWords;
        rescueLowercase = config.lowercase;
        cleanupPunctuationMode = config.punctuationMode;
        cleanupZodiMarkers = config.zodiMarkers;
    }
};

} // namespace zv
