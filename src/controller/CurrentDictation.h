#pragma once
// The current dictation as the dictation pipeline's parts share it: its record, how its text goes
// out, the target and keys it started with, what the stop found in front, and the controller's
// own switches. The controller owns the one instance; each part reads and writes it by reference.
// Everything else a part knows is its own.

#include "base/Clock.h"
#include "devices/DictationDevice.h"
#include "diagnostics/TelemetryEvent.h"
#include "editing/EditOverrideRule.h"
#include "fields/InsertionTarget.h"
#include "foundation/Cancellable.h"
#include "paste/TextModuleStarter.h"
#include "platform/workspace/Workspace.h"
#include "session/DictationRun.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace zv {

// How an anchored dictation reaches its field.
enum class AnchorTransport { paste, web, unavailable };

// A translation restart: the chord that asked for it, until when it may start, the task that will.
struct TranslationRestart {
    double deadline = 0; // wall seconds
    std::optional<std::int64_t> token;
    std::optional<Cancellable> task;
};

// What the stop knew about the start field for a spoken text module.
struct TextModuleStop {
    std::optional<TextModuleStarter::StartField> target;
    UserInputSnapshot inputBaseline;
    std::function<bool()> stillValid;
};

struct CurrentDictation {
    // The record of the dictation; a start replaces it whole.
    DictationRun run;

    // How its text goes out, and an agent capture instead of a dictation.
    DictationOutputMode outputMode = DictationOutputMode::standard;
    bool agentCapture = false;
    // The anchored target it started with.
    AnchorTransport anchorTransport = AnchorTransport::unavailable;
    std::optional<std::int32_t> anchorPID;
    // The key monitor's recording token.
    std::optional<std::int64_t> hotkeyToken;
    // The dictation device that started it.
    std::optional<DictationDeviceProduct> hardwareStartProduct;
    // The field's text around the caret at the start (or the stop of a collected dictation).
    std::optional<QString> precedingContext;
    std::optional<QString> followingContext;
    // The edit override of the target's application.
    std::optional<EditOverrideRule> editOverride;
    // The assistant: asked for at the start, upgraded to while recording, its stages.
    bool forcedAssistant = false;
    bool assistantUpgrade = false;
    bool assistantStage = false;
    bool cursorStage = false;
    // The restart into a translation.
    std::optional<TranslationRestart> translationRestart;
    bool panelLiveDelivered = false;
    // Where the stop of a collected or restyled dictation looked.
    std::optional<RunningApplication> collectionStopApplication;
    std::optional<InsertionTarget> collectionStopTarget;
    std::optional<RunningApplication> styleStopApplication;
    bool collectionDriftNoted = false;
    // The field a spoken text module goes to, its anchor's guard, and what the stop knew about it.
    std::optional<TextModuleStarter::StartField> textModuleTarget;
    std::function<bool()> textModuleAnchorGuard;
    std::optional<TextModuleStop> textModuleStop;
    // Closures handed out during a run check these: the run, and the insertions and click
    // insertions of the controller's epoch (a disable moves them on).
    std::uint64_t runSerial = 0;
    int insertCallbackEpoch = 0;
    int clickInsertionGeneration = 0;

    // The controller's switches: enabled (the key tap runs), Accessibility missing, the onboarding's
    // practice and selection exercise.
    bool enabled = false;
    bool needsAccessibility = false;
    bool fnDemoUnlocked = false;
    bool demoRequiresSelection = false;
    std::optional<QString> practiceModuleSlug;

    // A translation restart still counts while its task runs or its deadline lies ahead.
    bool translationRestartPending() const;
};

} // namespace zv
