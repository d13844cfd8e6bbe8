#pragma once
// The closed set of structured telemetry events. Each event knows its code, its diagnostic
// category and its field dictionary (short keys to packed/readable values).

#include "diagnostics/DiagCategory.h"
#include "diagnostics/RawEnum.h"
#include "diagnostics/TelemetryCodes.h"
#include "diagnostics/TelemetryValue.h"

#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <type_traits>
#include <variant>

namespace zv {

struct DiagKeyLess;

struct TelemetryEvent {
    enum class OnboardingStep : std::uint8_t {
        permissions,
        micTest,
        language2,
        powerKey,
        demoDictation,
        demoAssistant,
        ownerFeatures,
        moduleWelcome,
        finish
    };
    enum class HotkeyDeadSite : std::uint8_t { create, reenable };
    enum class ClientIssue : std::uint8_t {
        insertNotFetched,
        insertLateFetched,
        insertNotAccepted,
        insertFetched,
        cleanupResponded,
        insertNoTarget,
        insertSecureTarget,
        insertNoAx,
        insertRetryRefused,
        audioSilentBt,
        audioSilentBuiltin,
        audioSilentOther,
        audioDeviceLost,
        audioRecoveryUnreadable,
        cleanupDeadline,
        liveTargetDrift,
        collectTargetDrift
    };
    enum class InsertionAnchor : std::uint8_t {
        same,
        app,
        appEnded,
        noApp,
        paste,
        pasteSource,
        noPaste,
        element,
        noElement,
        position,
        noPosition,
        timeout
    };
    enum class DeviceClass : std::uint8_t { speechmike, powermic4, powermic3, foot };
    enum class DeviceAction : std::uint8_t { start, assistant, field, stop };
    enum class DeviceRejection : std::uint8_t {
        controlOff,
        signedOut,
        busy,
        panel,
        noAx,
        micDenied,
        micPrompt,
        offline,
        clamshell
    };
    enum class FieldNavResult : std::uint8_t {
        boundary,
        cap,
        repeated,
        noChange,
        unreadable,
        pageChanged,
        moved,
        keyHeld,
        interrupted,
        expired
    };
    enum class LiveDelivery : std::uint8_t { ok, cancelled, degraded };
    enum class AgentTool : std::uint8_t { claude, codex, grok };
    enum class AgentSetupReason : std::uint8_t {
        cliMissing,
        commandFailed,
        collision,
        stateUnreadable,
        fsError,
        stateUnwritable,
        removeIncomplete,
        trustUnverified,
        hooksPending,
        questionToolFailed
    };
    enum class AgentListenerFailure : std::uint8_t {
        pathTooLong,
        unsafePath,
        permissions,
        token,
        bind,
        listen,
        noSupportDir,
        other
    };
    enum class AgentReplyPath : std::uint8_t { socket, codexQueue, stopHold, question };
    enum class AgentEventRejection : std::uint8_t {
        unknownEvent,
        unsupportedVersion,
        malformed,
        noSession,
        token
    };
    enum class DictationOutcome : std::uint8_t { success, failed, userAbort };
    enum class DictationStage : std::uint8_t {
        start,
        audioReady,
        wsReady,
        firstAudio,
        firstResult,
        finalize,
        insert
    };
    enum class TerminalReason : std::uint8_t {
        noDevice,
        audioStartFail,
        silenceStall,
        connectFail,
        streamAbort,
        finalizeTimeout,
        serverError,
        emptyResult,
        insertFail,
        insertFocusLost,
        deviceLost,
        session401,
        session403,
        hardBlock426,
        commandRefused,
        commandFieldUnclear,
        rescueFailed,
        assistantFail,
        startFieldUnconfirmed,
        // Appended so the stored raw values of the earlier cases keep their numbers.
        streamWindow
    };
    enum class DictationKind : std::uint8_t { dictation, command, assistant };
    enum class Degradation : std::uint8_t { clipboardOnly, clipboardNoAx, salvaged, rescued, startField };
    enum class SpeculativeCleanup : std::uint8_t { off, ineligible, hit, miss, failed, followup };
    enum class CaptureSignal : std::uint8_t { signal_, silence, noData };
    enum class MicMatch : std::uint8_t { matched, unmatched, ambiguous, noMic, routingOff };
    enum class CardCause : std::uint8_t {
        appChangedUnbound,
        appChanged,
        pageChanged,
        returnFailed,
        returnCancelled,
        unconfirmedPrefix,
        unconfirmedRest,
        unconfirmedAll,
        notFetched,
        notAccepted,
        noTarget,
        targetUnclear,
        secure,
        interrupted,
        fieldUnclear,
        noAx,
        clipboard
    };
    enum class ReturnCheck : std::uint8_t {
        ok,
        appEnded,
        fieldGone,
        windowChanged,
        tabHidden,
        pageChanged,
        secure,
        notText,
        notFrontmost,
        focusElsewhere,
        ownPanel,
        interrupted,
        unreadable
    };
    enum class DeliveryProof : std::uint8_t { unknown, fetched, valueChanged };
    enum class RescueCause : std::uint8_t {
        network,
        uploadTimeout,
        resultTimeout,
        server,
        provider,
        noText,
        rate,
        tooLarge,
        short_,
        noAudio,
        incomplete
    };
    enum class DetachedDelivery : std::uint8_t { full, inserted, card, none };
    enum class MicTransport : std::uint8_t { builtin, bt, usb, iphone, virtual_, other };
    enum class AbortSource : std::uint8_t {
        quit,
        panelClose,
        panelReset,
        gateLoss,
        repress,
        translate,
        discard,
        shortPress,
        agent,
        recovery,
        noQuestion,
        assistantDropped,
        afterError,
        rescueCancelled,
        deliveryAbandoned
    };

    // The level block of a dictation, built from the capture engine's key-value texts.
    struct Levels {
        std::optional<std::int64_t> peakDb, speechDb, speechPct, rawPeakDb, gapMs, version;
        std::optional<MicTransport> transport;
        std::optional<std::int64_t> inputRate, inputChannels;
        std::optional<QString> manufacturer, model;
        bool operator==(const Levels&) const = default;

        static Levels fromLevelFields(const std::map<QString, QString, DiagKeyLess>& fields);
        // Only what describes the capture device; the level values stay absent.
        static Levels fromDeviceFields(const std::map<QString, QString, DiagKeyLess>& fields);
    };
    struct DictationBalance {
        std::optional<Levels> levels;
        std::optional<std::int64_t> audioMs;
        std::int64_t tokens = 0;
        std::int64_t chars = 0;
        bool preview = false;
        bool textDropped = false;
        bool operator==(const DictationBalance&) const = default;
    };
    struct PhaseMetrics {
        using SpeculativeCleanup = TelemetryEvent::SpeculativeCleanup;
        std::optional<std::int64_t> tailMs, sttFinalizeMs, cleanupWaitMs, postprocessMs;
        std::optional<bool> keyupStreamFinal, keyupTextUnchanged;
        // On the wire under the service's short key for "speculative".
        std::optional<SpeculativeCleanup> speculativeCleanup;
        bool operator==(const PhaseMetrics&) const = default;
    };
    struct DeviceTrigger {
        DeviceClass device;
        MicMatch mic;
        bool operator==(const DeviceTrigger&) const = default;
    };
    struct DeliveryDetail {
        std::optional<CardCause> card;
        std::optional<ReturnCheck> check;
        std::optional<DeliveryProof> proof;
        bool operator==(const DeliveryDetail&) const = default;
    };
    struct RescueFailure {
        RescueCause cause;
        std::optional<std::int64_t> status;
        bool operator==(const RescueFailure&) const = default;
    };
    struct DetachedInfo {
        std::int64_t afterMs = 0;
        std::optional<DetachedDelivery> delivery;
        bool operator==(const DetachedInfo&) const = default;
    };

    // Payloads, one per case.
    struct MsOnboardStep {
        OnboardingStep step;
    };
    struct ClientIssueEvent {
        ClientIssue issue;
        std::optional<QString> sdid;
        std::optional<QString> attempt;
        std::optional<InsertionAnchor> anchor;
    };
    struct DeviceModeProblem {
        DeviceClass device;
    };
    struct DeviceLostRecording {
        DeviceClass device;
    };
    struct DevicePressRejected {
        DeviceClass device;
        DeviceAction action;
        DeviceRejection why;
        std::int64_t presses = 0;
    };
    struct FieldNavFailed {
        FieldNavResult result;
        std::optional<bool> restored;
        bool forward = true;
        std::int64_t strokes = 0;
    };
    struct LiveEnd {
        LiveDelivery delivery;
        std::optional<QString> sdid;
        std::int64_t stopMs = 0;
        std::optional<std::int64_t> tailMs, finalMs, deliverMs;
    };
    struct AgentSetupFailed {
        std::optional<AgentTool> tool;
        AgentSetupReason why;
    };
    struct AgentListenerFailed {
        AgentListenerFailure why;
    };
    struct AgentReplyFailed {
        std::optional<AgentTool> tool;
        AgentReplyPath via;
    };
    struct AgentEventsRejected {
        std::optional<AgentTool> tool;
        AgentEventRejection why;
    };
    struct DictationEnd {
        DictationOutcome outcome = DictationOutcome::success;
        DictationStage stage = DictationStage::start;
        std::optional<TerminalReason> reason;
        DictationKind kind = DictationKind::dictation;
        std::optional<Degradation> degraded;
        std::optional<std::int64_t> serverCode;
        std::optional<QString> sdid;
        std::optional<std::int64_t> stopMs;
        std::optional<std::int64_t> startMs;
        std::optional<PhaseMetrics> phases;
        std::optional<CaptureSignal> capture;
        std::optional<std::int64_t> recMs;
        std::optional<DeviceTrigger> trigger;
        std::optional<DeliveryDetail> delivery;
        std::optional<RescueFailure> rescue;
        std::optional<DetachedInfo> detached;
        std::optional<DictationBalance> balance;
        std::optional<AbortSource> abort;
        std::optional<TerminalReason> rescueWhy;
    };
    struct HotkeyTapDead {
        HotkeyDeadSite site;
    };
    struct HardBlock426 {
        QString own;
        QString min;
    };
    struct MsInstall {};
    struct MsFirstDictationOk {};
    struct MicDenied {};
    struct AxMissing {};
    struct UncleanExit {};
    struct DiagSelfFail {};
    struct WipeIncomplete {};

    using Payload = std::variant<MsOnboardStep, ClientIssueEvent, DeviceModeProblem, DeviceLostRecording,
                                 DevicePressRejected, FieldNavFailed, LiveEnd, AgentSetupFailed,
                                 AgentListenerFailed, AgentReplyFailed, AgentEventsRejected, DictationEnd,
                                 HotkeyTapDead, HardBlock426, MsInstall, MsFirstDictationOk, MicDenied,
                                 AxMissing, UncleanExit, DiagSelfFail, WipeIncomplete>;

    template <class P>
    requires std::is_constructible_v<Payload, P> TelemetryEvent(P p) : payload(std::move(p)) {}

    Payload payload;

    TelemetryCode code() const;
    DiagCategory category() const;
    // A fresh dictionary on every call; never fails.
    TelemetryFields fields() const;

    bool isDictationEnd() const { return std::holds_alternative<DictationEnd>(payload); }
};

// The transport names the capture engine reports, folded into the telemetry's transport classes.
TelemetryEvent::MicTransport micTransportFromName(const QString& transportName);

template <> struct RawTexts<TelemetryEvent::OnboardingStep> {
    static constexpr std::array<const char*, 9> values = {"permissions",   "micTest",       "language2",
                                                          "powerKey",      "demoDictation", "demoAssistant",
                                                          "ownerFeatures", "moduleWelcome", "finish"};
};
template <> struct RawTexts<TelemetryEvent::HotkeyDeadSite> {
    static constexpr std::array<const char*, 2> values = {"create", "reenable"};
};
template <> struct RawTexts<TelemetryEvent::ClientIssue> {
    static constexpr std::array<const char*, 17> values = {
        "insert_not_fetched",   "insert_late_fetched",       "insert_not_accepted",  "insert_fetched",
        "cleanup_responded",    "insert_no_target",          "insert_secure_target", "insert_no_ax",
        "insert_retry_refused", "audio_silent_bt",           "audio_silent_builtin", "audio_silent_other",
        "audio_device_lost",    "audio_recovery_unreadable", "cleanup_deadline",     "live_target_drift",
        "collect_target_drift"};
};
template <> struct RawTexts<TelemetryEvent::InsertionAnchor> {
    static constexpr std::array<const char*, 12> values = {
        "same",     "app",     "app_ended",  "no_app",   "paste",       "paste_source",
        "no_paste", "element", "no_element", "position", "no_position", "timeout"};
};
template <> struct RawTexts<TelemetryEvent::DeviceClass> {
    static constexpr std::array<const char*, 4> values = {"speechmike", "powermic4", "powermic3", "foot"};
};
template <> struct RawTexts<TelemetryEvent::DeviceAction> {
    static constexpr std::array<const char*, 4> values = {"start", "assistant", "field", "stop"};
};
template <> struct RawTexts<TelemetryEvent::DeviceRejection> {
    static constexpr std::array<const char*, 9> values = {"control_off", "signed_out", "busy",
                                                          "panel",       "no_ax",      "mic_denied",
                                                          "mic_prompt",  "offline",    "clamshell"};
};
template <> struct RawTexts<TelemetryEvent::FieldNavResult> {
    static constexpr std::array<const char*, 10> values = {
        "boundary",     "cap",   "repeated", "no_change",   "unreadable",
        "page_changed", "moved", "key_held", "interrupted", "expired"};
};
template <> struct RawTexts<TelemetryEvent::LiveDelivery> {
    static constexpr std::array<const char*, 3> values = {"ok", "cancelled", "degraded"};
};
template <> struct RawTexts<TelemetryEvent::AgentTool> {
    static constexpr std::array<const char*, 3> values = {"claude", "codex", "grok"};
};
template <> struct RawTexts<TelemetryEvent::AgentSetupReason> {
    static constexpr std::array<const char*, 10> values = {
        "cli_missing",   "command_failed",      "collision",         "state_unreadable",
        "fs_error",      "state_unwritable",    "remove_incomplete", "trust_unverified",
        "hooks_pending", "question_tool_failed"};
};
template <> struct RawTexts<TelemetryEvent::AgentListenerFailure> {
    static constexpr std::array<const char*, 8> values = {
        "path_too_long", "unsafe_path", "permissions", "token", "bind", "listen", "no_support_dir", "other"};
};
template <> struct RawTexts<TelemetryEvent::AgentReplyPath> {
    static constexpr std::array<const char*, 4> values = {"socket", "codex_queue", "stop_hold", "question"};
};
template <> struct RawTexts<TelemetryEvent::AgentEventRejection> {
    static constexpr std::array<const char*, 5> values = {"unknown_event", "unsupported_version", "malformed",
                                                          "no_session", "token"};
};
template <> struct RawTexts<TelemetryEvent::DictationOutcome> {
    static constexpr std::array<const char*, 3> values = {"success", "failed", "user_abort"};
};
template <> struct RawTexts<TelemetryEvent::DictationStage> {
    static constexpr std::array<const char*, 7> values = {
        "start", "audio_ready", "ws_ready", "first_audio", "first_result", "finalize", "insert"};
};
template <> struct RawTexts<TelemetryEvent::TerminalReason> {
    static constexpr std::array<const char*, 20> values = {"no_device",
                                                           "audio_start_fail",
                                                           "silence_stall",
                                                           "connect_fail",
                                                           "stream_abort",
                                                           "finalize_timeout",
                                                           "server_error",
                                                           "empty_result",
                                                           "insert_fail",
                                                           "insert_focus_lost",
                                                           "device_lost",
                                                           "session_401",
                                                           "session_403",
                                                           "hard_block_426",
                                                           "command_refused",
                                                           "command_field_unclear",
                                                           "rescue_failed",
                                                           "assistant_fail",
                                                           "start_field_unconfirmed",
                                                           "stream_window"};
};
template <> struct RawTexts<TelemetryEvent::DictationKind> {
    static constexpr std::array<const char*, 3> values = {"dictation", "command", "assistant"};
};
template <> struct RawTexts<TelemetryEvent::Degradation> {
    static constexpr std::array<const char*, 5> values = {"clipboard_only", "clipboard_no_ax", "salvaged",
                                                          "rescued", "start_field"};
};
template <> struct RawTexts<TelemetryEvent::SpeculativeCleanup> {
    static constexpr std::array<const char*, 6> values = {"off",  "ineligible", "hit",
                                                          "miss", "failed",     "followup"};
};
template <> struct RawTexts<TelemetryEvent::CaptureSignal> {
    static constexpr std::array<const char*, 3> values = {"signal", "silence", "no_data"};
};
template <> struct RawTexts<TelemetryEvent::MicMatch> {
    static constexpr std::array<const char*, 5> values = {"matched", "none", "ambiguous", "no_mic",
                                                          "routing_off"};
};
template <> struct RawTexts<TelemetryEvent::CardCause> {
    static constexpr std::array<const char*, 17> values = {"app_changed_unbound",
                                                           "app_changed",
                                                           "page_changed",
                                                           "return_failed",
                                                           "return_cancelled",
                                                           "unconfirmed_prefix",
                                                           "unconfirmed_rest",
                                                           "unconfirmed_all",
                                                           "not_fetched",
                                                           "not_accepted",
                                                           "no_target",
                                                           "target_unclear",
                                                           "secure",
                                                           "interrupted",
                                                           "field_unclear",
                                                           "no_ax",
                                                           "clipboard"};
};
template <> struct RawTexts<TelemetryEvent::ReturnCheck> {
    static constexpr std::array<const char*, 13> values = {
        "ok",           "app_ended",   "field_gone", "window_changed", "tab_hidden",
        "page_changed", "secure",      "not_text",   "not_frontmost",  "focus_elsewhere",
        "own_panel",    "interrupted", "unreadable"};
};
template <> struct RawTexts<TelemetryEvent::DeliveryProof> {
    static constexpr std::array<const char*, 3> values = {"unknown", "fetched", "value_changed"};
};
template <> struct RawTexts<TelemetryEvent::RescueCause> {
    static constexpr std::array<const char*, 11> values = {
        "network", "upload_timeout", "result_timeout", "server",   "provider",  "no_text",
        "rate",    "too_large",      "short",          "no_audio", "incomplete"};
};
template <> struct RawTexts<TelemetryEvent::DetachedDelivery> {
    static constexpr std::array<const char*, 4> values = {"full", "inserted", "card", "none"};
};
template <> struct RawTexts<TelemetryEvent::MicTransport> {
    static constexpr std::array<const char*, 6> values = {"builtin", "bt",      "usb",
                                                          "iphone",  "virtual", "other"};
};
template <> struct RawTexts<TelemetryEvent::AbortSource> {
    static constexpr std::array<const char*, 15> values = {
        "quit",        "panel_close",      "panel_reset",       "gate_loss",
        "repress",     "translate",        "discard",           "short_press",
        "agent",       "recovery",         "no_question",       "assistant_dropped",
        "after_error", "rescue_cancelled", "delivery_abandoned"};
};

} // namespace zv
