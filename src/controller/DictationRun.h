#pragma once
// One dictation as the pipeline's stages see it: its record, how its text goes out, the target and
// keys it started with, what the stop found in front. A start makes a fresh run; `DictationRuns`
// holds the current one (the last one between dictations) and the pipeline's own switches and
// counters, which run on across dictations. Every part reads both through `const DictationRuns&`.
// Each property has one writer: the stage (or pipeline-owned part) that holds the nested
// `DictationRuns::...Writes` object with its setter. A writer is constructible only by its owner,
// so a write from anywhere else does not compile.

#include "base/Clock.h"
#include "devices/DictationDevice.h"
#include "diagnostics/TelemetryEvent.h"
#include "editing/EditOverrideRule.h"
#include "fields/InsertionTarget.h"
#include "foundation/Cancellable.h"
#include "paste/TextModuleStarter.h"
#include "platform/workspace/Workspace.h"
#include "session/DictationRunRecord.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <memory>
#include <optional>

namespace zv {
class DictationRun;
class DictationRuns;
class AdmissionStage;
class AgentVoiceCapture;
class DictationPipeline;
class DictationResults;
class LiveDictationDriver;
} // namespace zv

namespace zv::test {
// Builds a writer for a fixture that has no owning stage to hand it out (defined by the test support).
template <class Writes> Writes writesFor(DictationRuns& runs);
} // namespace zv::test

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
    std::shared_ptr<const DeliveryGuard> stillValid;
};

class DictationRun : public QObject {
    Q_OBJECT
    // Written by the admission.
    Q_PROPERTY(zv::DictationRunRecord record READ record)
    Q_PROPERTY(std::optional<QUuid> dictationID READ dictationID)
    Q_PROPERTY(zv::AnchorTransport anchorTransport READ anchorTransport)
    Q_PROPERTY(std::optional<std::int32_t> anchorPID READ anchorPID)
    Q_PROPERTY(std::optional<std::int64_t> hotkeyToken READ hotkeyToken)
    Q_PROPERTY(std::optional<zv::DictationDeviceProduct> hardwareStartProduct READ hardwareStartProduct)
    Q_PROPERTY(std::optional<QString> precedingContext READ precedingContext)
    Q_PROPERTY(std::optional<QString> followingContext READ followingContext)
    Q_PROPERTY(std::optional<zv::EditOverrideRule> editOverride READ editOverride)
    Q_PROPERTY(bool forcedAssistant READ forcedAssistant)
    Q_PROPERTY(std::optional<zv::RunningApplication> collectionStopApplication READ collectionStopApplication)
    Q_PROPERTY(std::optional<zv::InsertionTarget> collectionStopTarget READ collectionStopTarget)
    Q_PROPERTY(std::optional<zv::RunningApplication> styleStopApplication READ styleStopApplication)
    Q_PROPERTY(std::optional<zv::TextModuleStarter::StartField> textModuleTarget READ textModuleTarget)
    Q_PROPERTY(std::shared_ptr<const zv::DeliveryGuard> textModuleAnchorGuard READ textModuleAnchorGuard)
    Q_PROPERTY(zv::DictationOutputMode outputMode READ outputMode)
    Q_PROPERTY(bool assistantUpgrade READ assistantUpgrade)
    Q_PROPERTY(bool assistantStage READ assistantStage)
    Q_PROPERTY(bool cursorStage READ cursorStage)
    Q_PROPERTY(std::optional<zv::TranslationRestart> translationRestart READ translationRestart)
    // Written by the results.
    Q_PROPERTY(zv::DictationOutcome outcome READ outcome)
    // Written by the agent capture.
    Q_PROPERTY(bool agentCapture READ agentCapture)
    // Written by the live driver.
    Q_PROPERTY(std::optional<zv::TextModuleStop> textModuleStop READ textModuleStop)
    Q_PROPERTY(bool panelLiveDelivered READ panelLiveDelivered)

public:
    DictationRun() = default;

    // The anchored target it started with.
    AnchorTransport anchorTransport() const { return f_.anchorTransport; }
    std::optional<std::int32_t> anchorPID() const { return f_.anchorPID; }
    // The key monitor's recording token.
    std::optional<std::int64_t> hotkeyToken() const { return f_.hotkeyToken; }
    // The dictation device that started it.
    const std::optional<DictationDeviceProduct>& hardwareStartProduct() const {
        return f_.hardwareStartProduct;
    }
    // The field's text around the caret at the start (or the stop of a collected dictation).
    const std::optional<QString>& precedingContext() const { return f_.precedingContext; }
    const std::optional<QString>& followingContext() const { return f_.followingContext; }
    // The edit override of the target's application.
    const std::optional<EditOverrideRule>& editOverride() const { return f_.editOverride; }
    // The assistant was asked for at the start.
    bool forcedAssistant() const { return f_.forcedAssistant; }
    // Where the stop of a collected or restyled dictation looked.
    const std::optional<RunningApplication>& collectionStopApplication() const {
        return f_.collectionStopApplication;
    }
    const std::optional<InsertionTarget>& collectionStopTarget() const { return f_.collectionStopTarget; }
    const std::optional<RunningApplication>& styleStopApplication() const { return f_.styleStopApplication; }
    // The field a spoken text module goes to, its anchor's guard, and what the stop knew about it.
    const std::optional<TextModuleStarter::StartField>& textModuleTarget() const {
        return f_.textModuleTarget;
    }
    const std::shared_ptr<const DeliveryGuard>& textModuleAnchorGuard() const {
        return f_.textModuleAnchorGuard;
    }
    const std::optional<TextModuleStop>& textModuleStop() const { return f_.textModuleStop; }

    // The record of the dictation.
    const DictationRunRecord& record() const { return f_.record; }
    // The id its session gave the dictation when it started it (the last one's until then).
    const std::optional<QUuid>& dictationID() const { return f_.dictationID; }
    // What the processing of its final text decided.
    const DictationOutcome& outcome() const { return f_.outcome; }
    // How its text goes out, and an agent capture instead of a dictation.
    DictationOutputMode outputMode() const { return f_.outputMode; }
    bool agentCapture() const { return f_.agentCapture; }
    // The assistant: upgraded to while recording, its answer panel and cursor stages.
    bool assistantUpgrade() const { return f_.assistantUpgrade; }
    bool assistantStage() const { return f_.assistantStage; }
    bool cursorStage() const { return f_.cursorStage; }
    // The restart into a translation.
    const std::optional<TranslationRestart>& translationRestart() const { return f_.translationRestart; }
    // Live text reached the answer panel.
    bool panelLiveDelivered() const { return f_.panelLiveDelivered; }

    // A translation restart still counts while its task runs or its deadline lies ahead.
    bool translationRestartPending() const;

private:
    friend class DictationRuns;
    struct Fields {
        AnchorTransport anchorTransport = AnchorTransport::unavailable;
        std::optional<std::int32_t> anchorPID;
        std::optional<std::int64_t> hotkeyToken;
        std::optional<DictationDeviceProduct> hardwareStartProduct;
        std::optional<QString> precedingContext;
        std::optional<QString> followingContext;
        std::optional<EditOverrideRule> editOverride;
        bool forcedAssistant = false;
        std::optional<RunningApplication> collectionStopApplication;
        std::optional<InsertionTarget> collectionStopTarget;
        std::optional<RunningApplication> styleStopApplication;
        std::optional<TextModuleStarter::StartField> textModuleTarget;
        std::shared_ptr<const DeliveryGuard> textModuleAnchorGuard;
        std::optional<TextModuleStop> textModuleStop;
        DictationOutputMode outputMode = DictationOutputMode::standard;
        bool agentCapture = false;
        bool assistantUpgrade = false;
        bool assistantStage = false;
        bool cursorStage = false;
        std::optional<TranslationRestart> translationRestart;
        bool panelLiveDelivered = false;
        DictationOutcome outcome;
        DictationRunRecord record;
        std::optional<QUuid> dictationID;
    };
    Fields f_;
};

// The pipeline's runs: the current one, and what lives as long as the pipeline — the switches
// (enabled, Accessibility missing, the onboarding's exercises) and the counters that closures
// handed out during one dictation check in a later one.
class DictationRuns : public QObject {
    Q_OBJECT
    // Written by the admission.
    Q_PROPERTY(bool enabled READ enabled)
    Q_PROPERTY(bool fnDemoUnlocked READ fnDemoUnlocked)
    Q_PROPERTY(std::uint64_t runSerial READ runSerial)
    Q_PROPERTY(int insertCallbackEpoch READ insertCallbackEpoch)
    Q_PROPERTY(int clickInsertionGeneration READ clickInsertionGeneration)
    Q_PROPERTY(std::uint64_t collectionStopSerial READ collectionStopSerial)
    // Written by the pipeline.
    Q_PROPERTY(bool needsAccessibility READ needsAccessibility)
    Q_PROPERTY(bool demoRequiresSelection READ demoRequiresSelection)
    Q_PROPERTY(std::optional<QString> practiceModuleSlug READ practiceModuleSlug)

public:
    class AdmissionWrites;
    class PipelineWrites;
    class LiveDriverWrites;
    class AgentCaptureWrites;
    class ResultsWrites;

    DictationRuns() : current_(std::make_unique<DictationRun>()) {}

    // The running dictation, or the last one until the next start.
    const DictationRun& current() const { return *current_; }

    // The controller's switches: enabled (the key tap runs), Accessibility missing, the
    // onboarding's selection exercise and the module of a running setup practice.
    bool enabled() const { return f_.enabled; }
    bool needsAccessibility() const { return f_.needsAccessibility; }
    bool demoRequiresSelection() const { return f_.demoRequiresSelection; }
    const std::optional<QString>& practiceModuleSlug() const { return f_.practiceModuleSlug; }
    // The onboarding's practice unlocked dictation.
    bool fnDemoUnlocked() const { return f_.fnDemoUnlocked; }
    // Closures handed out during a run check these: the run, and the insertions and click
    // insertions of the controller's epoch (a disable moves them on).
    std::uint64_t runSerial() const { return f_.runSerial; }
    int insertCallbackEpoch() const { return f_.insertCallbackEpoch; }
    int clickInsertionGeneration() const { return f_.clickInsertionGeneration; }
    // Counts the stops of collected dictations; each has its own stop target.
    std::uint64_t collectionStopSerial() const { return f_.collectionStopSerial; }

private:
    // A start: a fresh run takes the current one's place.
    void beginRun();
    DictationRun::Fields& run() { return current_->f_; }

    struct Fields {
        bool enabled = false;
        bool needsAccessibility = false;
        bool demoRequiresSelection = false;
        std::optional<QString> practiceModuleSlug;
        bool fnDemoUnlocked = false;
        std::uint64_t runSerial = 0;
        int insertCallbackEpoch = 0;
        int clickInsertionGeneration = 0;
        std::uint64_t collectionStopSerial = 0;
    };
    Fields f_;
    std::unique_ptr<DictationRun> current_;
    // The run the current one replaced: a reference taken to it before the start stays valid.
    std::unique_ptr<DictationRun> previous_;
};

// What the admission writes: the switch, the start's target, keys and context, the stop's looks.
class DictationRuns::AdmissionWrites {
public:
    // A new dictation: a fresh run becomes the current one (see DictationRuns::beginRun for what
    // it takes over from the last one).
    void beginRun() const { runs_->beginRun(); }
    void setEnabled(bool value) const { runs_->f_.enabled = value; }
    void setAnchorTransport(AnchorTransport value) const { runs_->run().anchorTransport = value; }
    void setAnchorPID(std::optional<std::int32_t> value) const { runs_->run().anchorPID = value; }
    void setHotkeyToken(std::optional<std::int64_t> value) const { runs_->run().hotkeyToken = value; }
    void setHardwareStartProduct(std::optional<DictationDeviceProduct> value) const {
        runs_->run().hardwareStartProduct = std::move(value);
    }
    void setPrecedingContext(std::optional<QString> value) const {
        runs_->run().precedingContext = std::move(value);
    }
    void setFollowingContext(std::optional<QString> value) const {
        runs_->run().followingContext = std::move(value);
    }
    void setEditOverride(std::optional<EditOverrideRule> value) const {
        runs_->run().editOverride = std::move(value);
    }
    void setForcedAssistant(bool value) const { runs_->run().forcedAssistant = value; }
    void setCollectionStopApplication(std::optional<RunningApplication> value) const {
        runs_->run().collectionStopApplication = std::move(value);
    }
    void setCollectionStopTarget(std::optional<InsertionTarget> value) const {
        runs_->run().collectionStopTarget = std::move(value);
    }
    void setStyleStopApplication(std::optional<RunningApplication> value) const {
        runs_->run().styleStopApplication = std::move(value);
    }
    void setTextModuleTarget(std::optional<TextModuleStarter::StartField> value) const {
        runs_->run().textModuleTarget = std::move(value);
    }
    void setTextModuleAnchorGuard(std::shared_ptr<const DeliveryGuard> value) const {
        runs_->run().textModuleAnchorGuard = std::move(value);
    }
    // A new run: what the last one found out about its field is not this one's.
    void nextRunSerial() const { ++runs_->f_.runSerial; }
    // A disable moves the epoch on: insertions handed out before it no longer act.
    void nextInsertCallbackEpoch() const { ++runs_->f_.insertCallbackEpoch; }
    void nextClickInsertionGeneration() const { ++runs_->f_.clickInsertionGeneration; }
    void nextCollectionStop() const { ++runs_->f_.collectionStopSerial; }
    void setOutputMode(DictationOutputMode value) const { runs_->run().outputMode = value; }
    void setAssistantUpgrade(bool value) const { runs_->run().assistantUpgrade = value; }
    void setAssistantStage(bool value) const { runs_->run().assistantStage = value; }
    void setCursorStage(bool value) const { runs_->run().cursorStage = value; }
    void setTranslationRestart(std::optional<TranslationRestart> value) const {
        runs_->run().translationRestart = std::move(value);
    }
    // The task that carries a pending restart out.
    void setTranslationRestartTask(Cancellable task) const {
        if (runs_->run().translationRestart)
            runs_->run().translationRestart->task = std::move(task);
    }
    void setFnDemoUnlocked(bool value) const { runs_->f_.fnDemoUnlocked = value; }
    // The record, completed by the start and the stop.
    DictationRunRecord& record() const { return runs_->run().record; }
    void setDictationID(std::optional<QUuid> value) const { runs_->run().dictationID = std::move(value); }

private:
    friend class AdmissionStage;
    template <class Writes> friend Writes test::writesFor(DictationRuns& runs);
    explicit AdmissionWrites(DictationRuns& runs) : runs_(&runs) {}
    DictationRuns* runs_;
};

// What the pipeline itself writes: the permission and the onboarding's switches.
class DictationRuns::PipelineWrites {
public:
    void setNeedsAccessibility(bool value) const { runs_->f_.needsAccessibility = value; }
    void setDemoRequiresSelection(bool value) const { runs_->f_.demoRequiresSelection = value; }
    void setPracticeModuleSlug(std::optional<QString> value) const {
        runs_->f_.practiceModuleSlug = std::move(value);
    }

private:
    friend class DictationPipeline;
    template <class Writes> friend Writes test::writesFor(DictationRuns& runs);
    explicit PipelineWrites(DictationRuns& runs) : runs_(&runs) {}
    DictationRuns* runs_;
};

// What the live driver writes: what a spoken text module's stop knew about its field, and that
// live text reached the answer panel.
class DictationRuns::LiveDriverWrites {
public:
    void setTextModuleStop(std::optional<TextModuleStop> value) const {
        runs_->run().textModuleStop = std::move(value);
    }
    void setPanelLiveDelivered(bool value) const { runs_->run().panelLiveDelivered = value; }

private:
    friend class LiveDictationDriver;
    template <class Writes> friend Writes test::writesFor(DictationRuns& runs);
    explicit LiveDriverWrites(DictationRuns& runs) : runs_(&runs) {}
    DictationRuns* runs_;
};

// What the agent capture writes: a dictation runs as agent mode's capture.
class DictationRuns::AgentCaptureWrites {
public:
    void setAgentCapture(bool value) const { runs_->run().agentCapture = value; }

private:
    friend class AgentVoiceCapture;
    template <class Writes> friend Writes test::writesFor(DictationRuns& runs);
    explicit AgentCaptureWrites(DictationRuns& runs) : runs_(&runs) {}
    DictationRuns* runs_;
};

// What the results write: what the processing of the final text decided.
class DictationRuns::ResultsWrites {
public:
    DictationOutcome& outcome() const { return runs_->run().outcome; }

private:
    friend class DictationResults;
    template <class Writes> friend Writes test::writesFor(DictationRuns& runs);
    explicit ResultsWrites(DictationRuns& runs) : runs_(&runs) {}
    DictationRuns* runs_;
};

} // namespace zv
