#pragma once
// The two closed vocabularies of telemetry: event codes (numbers on the wire) and daily usage
// counters (stable slugs on the wire).

#include "diagnostics/RawEnum.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace zv {

enum class TelemetryCode : int {
    msInstall = 1,
    msOnboardStep = 2,
    msFirstDictationOk = 3,
    dictationEnd = 21,
    clientIssue = 22,
    micDenied = 601,
    axMissing = 602,
    hotkeyTapDead = 603,
    uncleanExit = 700,
    hardBlock426 = 701,
    wipeIncomplete = 704,
    diagSelfFail = 800,
};

inline int toRaw(TelemetryCode code) {
    return int(code);
}
std::optional<TelemetryCode> telemetryCodeFromRaw(int raw);
// The case name, which is the event word of the code's log line.
QString caseName(TelemetryCode code);

enum class TelemetryCounter : std::uint8_t {
    appStart,
    versionSeen,
    dictationAttempt,
    audioStartAttempt,
    streamAttempt,
    insertAttempt,
    cleanupAttempt,
    fieldContextOk,
    fieldContextNoFocus,
    fieldContextGate,
    fieldContextTimeout,
    fieldContextGateSecure,
    fieldContextGateNonEditor,
    fieldContextGatePhantom,
    fieldContextGateAdapter,
    insertOk,
    insertNoTarget,
    insertSecureTarget,
    insertNoAx,
    insertRetryRefused,
    insertNotFetched,
    audioSilentBt,
    audioSilentBuiltin,
    audioSilentOther,
    audioCloseAttempt,
    audioCloseOK,
    audioCloseTimeout,
    audioRecoveryUnreadable,
    spacingAxOk,
    spacingLedgerFallback,
    spacingUnknown,
    dictationEmptyResult,
    audioDeviceLost,
    audioNullRaceRecovered,
    cleanupDeadline,
    agentListenerStart,
    agentSetupAttempt,
    agentEventIn,
    agentReplyAttempt,
    agentReplyOk,
    agentQAnswered,
    agentQTimedOut,
    agentQCancelled,
    agentQSuperseded,
    agentQUnavailable,
    devConnectSpeechmike,
    devConnectPowermic4,
    devConnectPowermic3,
    devConnectFoot,
    devPressStart,
    devPressAssistant,
    devPressField,
    devHidOpenFailed,
    fieldNavOk,
    fieldNavBoundary,
    fieldNavCap,
    fieldNavRepeated,
    fieldNavNoChange,
    fieldNavUnreadable,
    fieldNavPageChanged,
    fieldNavMoved,
    fieldNavKeyHeld,
    fieldNavInterrupted,
    fieldNavExpired,
    assistantCursorStage,
    assistantCursorNoStage,
    assistantCursorPlaceLost,
    assistantCursorDraftOff,
    assistantCursorNoDraft,
    assistantCursorInsert,
    assistantCursorInsertNoTarget,
    assistantCursorInsertMoved,
    assistantCursorInsertMultiline
};

template <> struct RawTexts<TelemetryCounter> {
    static constexpr std::array<const char*, 73> values = {"app_start",
                                                           "version_seen",
                                                           "dictation_attempt",
                                                           "audio_start_attempt",
                                                           "stream_attempt",
                                                           "insert_attempt",
                                                           "cleanup_attempt",
                                                           "field_context_ok",
                                                           "field_context_no_focus",
                                                           "field_context_gate",
                                                           "field_context_timeout",
                                                           "field_context_gate_secure",
                                                           "field_context_gate_noneditor",
                                                           "field_context_gate_phantom",
                                                           "field_context_gate_adapter",
                                                           "insert_ok",
                                                           "insert_no_target",
                                                           "insert_secure_target",
                                                           "insert_no_ax",
                                                           "insert_retry_refused",
                                                           "insert_not_fetched",
                                                           "audio_silent_bt",
                                                           "audio_silent_builtin",
                                                           "audio_silent_other",
                                                           "audio_close_attempt",
                                                           "audio_close_ok",
                                                           "audio_close_timeout",
                                                           "audio_recovery_unreadable",
                                                           "spacing_ax_ok",
                                                           "spacing_ledger_fallback",
                                                           "spacing_unknown",
                                                           "dictation_empty_result",
                                                           "audio_device_lost",
                                                           "audio_null_race_recovered",
                                                           "cleanup_deadline",
                                                           "agent_listener_start",
                                                           "agent_setup_attempt",
                                                           "agent_event_in",
                                                           "agent_reply_attempt",
                                                           "agent_reply_ok",
                                                           "agent_q_answered",
                                                           "agent_q_timed_out",
                                                           "agent_q_cancelled",
                                                           "agent_q_superseded",
                                                           "agent_q_unavailable",
                                                           "dev_connect_speechmike",
                                                           "dev_connect_powermic4",
                                                           "dev_connect_powermic3",
                                                           "dev_connect_foot",
                                                           "dev_press_start",
                                                           "dev_press_assistant",
                                                           "dev_press_field",
                                                           "dev_hid_open_failed",
                                                           "field_nav_ok",
                                                           "field_nav_boundary",
                                                           "field_nav_cap",
                                                           "field_nav_repeated",
                                                           "field_nav_no_change",
                                                           "field_nav_unreadable",
                                                           "field_nav_page_changed",
                                                           "field_nav_moved",
                                                           "field_nav_key_held",
                                                           "field_nav_interrupted",
                                                           "field_nav_expired",
                                                           "assistant_cursor_stage",
                                                           "assistant_cursor_no_stage",
                                                           "assistant_cursor_place_lost",
                                                           "assistant_cursor_draft_off",
                                                           "assistant_cursor_no_draft",
                                                           "assistant_cursor_insert",
                                                           "assistant_cursor_insert_no_target",
                                                           "assistant_cursor_insert_moved",
                                                           "assistant_cursor_insert_multiline"};
};

inline QString toRaw(TelemetryCounter counter) {
    return rawValue(counter);
}
inline std::optional<TelemetryCounter> telemetryCounterFromRaw(QStringView slug) {
    return fromRawValue<TelemetryCounter>(slug);
}

} // namespace zv
