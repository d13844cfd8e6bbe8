#include "diagnostics/TelemetryEvent.h"

#include "diagnostics/ZVDiag.h"

#include <cmath>
#include <limits>

namespace zv {

namespace detail_TelemetryEvent {

template <class... Ts> struct Overloaded : Ts... { using Ts::operator()...; };
template <class... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

// Builds one event's dictionary; a key is written once and never overwritten.
struct FieldBuilder {
    TelemetryFields fields;
    void put(const char* key, TelemetryValue value) {
        fields.emplace(QString::fromLatin1(key), std::move(value));
    }
    void slug(const char* key, const QString& text) { put(key, TelemetryValue::slug(text)); }
    template <class E> void enumValue(const char* key, E value) {
        put(key, TelemetryValue::slug(rawValue(value)));
    }
    template <class E> void enumValue(const char* key, const std::optional<E>& value) {
        if (value)
            enumValue(key, *value);
    }
    void integer(const char* key, std::int64_t value) { put(key, TelemetryValue::integer(value)); }
    void integer(const char* key, const std::optional<std::int64_t>& value) {
        if (value)
            integer(key, *value);
    }
    void boolean(const char* key, bool value) { put(key, TelemetryValue::boolean(value)); }
    void boolean(const char* key, const std::optional<bool>& value) {
        if (value)
            boolean(key, *value);
    }
    // Identifiers are left out when absent and when empty.
    void identifier(const char* key, const std::optional<QString>& value) {
        if (value && !value->isEmpty())
            slug(key, *value);
    }
};

void dictationEndFields(FieldBuilder& b, const TelemetryEvent::DictationEnd& e) {
    using E = TelemetryEvent;
    b.enumValue("outcome", e.outcome);
    b.enumValue("stage", e.stage);
    b.enumValue("reason", e.reason);
    if (e.kind != E::DictationKind::dictation)
        b.enumValue("kind", e.kind);
    b.enumValue("degraded", e.degraded);
    b.integer("srv", e.serverCode);
    b.identifier("sdid", e.sdid);
    b.integer("stop_ms", e.stopMs);
    b.integer("start_ms", e.startMs);
    if (e.phases) {
        b.integer("tail_ms", e.phases->tailMs);
        b.integer("stt_finalize_ms", e.phases->sttFinalizeMs);
        b.integer("cleanup_wait_ms", e.phases->cleanupWaitMs);
        b.integer("postprocess_ms", e.phases->postprocessMs);
        b.boolean("keyup_stream_final", e.phases->keyupStreamFinal);
        b.boolean("keyup_text_unchanged", e.phases->keyupTextUnchanged);
        b.enumValue("spec", e.phases->speculativeCleanup);
    }
    b.enumValue("cap", e.capture);
    b.integer("rec_ms", e.recMs);
    if (e.trigger) {
        b.enumValue("trig", e.trigger->device);
        b.enumValue("mic", e.trigger->mic);
    }
    if (e.delivery) {
        b.enumValue("card", e.delivery->card);
        if (e.delivery->card == E::CardCause::returnFailed)
            b.enumValue("chk", e.delivery->check);
        if (e.outcome == E::DictationOutcome::success)
            b.enumValue("proof", e.delivery->proof);
    }
    if (e.rescue && e.reason == E::TerminalReason::rescueFailed) {
        b.enumValue("rescue", e.rescue->cause);
        b.integer("rescue_srv", e.rescue->status);
    }
    if (e.detached) {
        b.integer("det_ms", e.detached->afterMs);
        b.enumValue("partial", e.detached->delivery);
    }
    if (e.balance) {
        if (const auto& l = e.balance->levels) {
            b.integer("lvl_pk", l->peakDb);
            b.integer("lvl_sp", l->speechDb);
            b.integer("lvl_spp", l->speechPct);
            b.integer("lvl_raw", l->rawPeakDb);
            b.integer("gap_ms", l->gapMs);
            b.integer("lvl_v", l->version);
            b.enumValue("tr", l->transport);
            b.integer("mic_rate", l->inputRate);
            b.integer("mic_ch", l->inputChannels);
            if (l->manufacturer)
                b.slug("mic_mfr", *l->manufacturer);
            if (l->model)
                b.slug("mic_mod", *l->model);
        }
        b.integer("aud_ms", e.balance->audioMs);
        b.integer("tok", e.balance->tokens);
        b.integer("chr", e.balance->chars);
        b.boolean("pv", e.balance->preview);
        if (e.balance->textDropped)
            b.boolean("txt_drop", true);
    }
    if (e.outcome == E::DictationOutcome::userAbort)
        b.enumValue("ab", e.abort);
    if (e.reason == E::TerminalReason::rescueFailed || e.degraded == E::Degradation::rescued)
        b.enumValue("rsw", e.rescueWhy);
}

// A decimal floating-point text, whole; rounded half away from zero into the 64-bit range.
std::optional<std::int64_t> roundedNumber(const QString& text) {
    if (text.isEmpty() || text.front().isSpace() || text.back().isSpace())
        return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    const double rounded = std::round(value);
    if (rounded < -9223372036854775808.0 || rounded >= 9223372036854775808.0)
        return std::nullopt;
    return std::int64_t(rounded);
}

// An optional sign and decimal digits, nothing else.
std::optional<std::int64_t> decimalInteger(const QString& text) {
    QStringView v(text);
    bool negative = false;
    if (v.startsWith(QLatin1Char('+')) || v.startsWith(QLatin1Char('-'))) {
        negative = v.front() == QLatin1Char('-');
        v = v.mid(1);
    }
    if (v.isEmpty())
        return std::nullopt;
    std::int64_t value = 0;
    for (const QChar c : v) {
        if (c.unicode() < '0' || c.unicode() > '9')
            return std::nullopt;
        const int digit = c.unicode() - '0';
        if (__builtin_mul_overflow(value, 10, &value) ||
            (negative ? __builtin_sub_overflow(value, digit, &value)
                      : __builtin_add_overflow(value, digit, &value)))
            return std::nullopt;
    }
    return value;
}

std::optional<QString> identityText(const std::optional<QString>& text, qsizetype limit) {
    if (!text || text->isEmpty() || text->size() > limit)
        return std::nullopt;
    for (const QChar c : *text) {
        const char16_t u = c.unicode();
        if (!((u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' || u == '.' || u == ':' ||
              u == '-'))
            return std::nullopt;
    }
    return text;
}

std::optional<QString> lookup(const std::map<QString, QString, DiagKeyLess>& fields, const char* key) {
    const auto it = fields.find(QString::fromLatin1(key));
    if (it == fields.end())
        return std::nullopt;
    return it->second;
}

void deviceLevels(TelemetryEvent::Levels& l, const std::map<QString, QString, DiagKeyLess>& fields) {
    if (const auto t = lookup(fields, "transport"))
        l.transport = micTransportFromName(*t);
    if (const auto r = lookup(fields, "rate"))
        l.inputRate = decimalInteger(*r);
    if (const auto c = lookup(fields, "ch"))
        l.inputChannels = decimalInteger(*c);
    l.manufacturer = identityText(lookup(fields, "mic_mfr"), 32);
    l.model = identityText(lookup(fields, "mic_mod"), 40);
}

} // namespace detail_TelemetryEvent

TelemetryEvent::MicTransport micTransportFromName(const QString& name) {
    using T = TelemetryEvent::MicTransport;
    if (name == QLatin1String("builtin"))
        return T::builtin;
    if (name == QLatin1String("bluetooth") || name == QLatin1String("bluetoothle"))
        return T::bt;
    if (name == QLatin1String("usb"))
        return T::usb;
    if (name == QLatin1String("continuity") || name == QLatin1String("continuity-wired"))
        return T::iphone;
    if (name == QLatin1String("aggregate") || name == QLatin1String("virtual"))
        return T::virtual_;
    return T::other;
}

TelemetryEvent::Levels
TelemetryEvent::Levels::fromLevelFields(const std::map<QString, QString, DiagKeyLess>& fields) {
    using namespace detail_TelemetryEvent;
    Levels l;
    auto number = [&](const char* key) -> std::optional<std::int64_t> {
        const auto t = lookup(fields, key);
        return t ? roundedNumber(*t) : std::nullopt;
    };
    l.peakDb = number("peak_db");
    l.speechDb = number("speech_db");
    l.speechPct = number("speech_pct");
    l.rawPeakDb = number("raw_peak_db");
    if (const auto g = lookup(fields, "gaps")) {
        std::int64_t scaled;
        if (const auto n = decimalInteger(*g); n && !__builtin_mul_overflow(*n, 20, &scaled))
            l.gapMs = scaled;
    }
    if (const auto v = lookup(fields, "mv"))
        l.version = decimalInteger(*v);
    deviceLevels(l, fields);
    return l;
}

TelemetryEvent::Levels
TelemetryEvent::Levels::fromDeviceFields(const std::map<QString, QString, DiagKeyLess>& fields) {
    Levels l;
    detail_TelemetryEvent::deviceLevels(l, fields);
    return l;
}

TelemetryCode TelemetryEvent::code() const {
    using detail_TelemetryEvent::Overloaded;
    return std::visit(Overloaded{
                          [](const MsOnboardStep&) { return TelemetryCode::msOnboardStep; },
                          [](const DictationEnd&) { return TelemetryCode::dictationEnd; },
                          [](const HotkeyTapDead&) { return TelemetryCode::hotkeyTapDead; },
                          [](const HardBlock426&) { return TelemetryCode::hardBlock426; },
                          [](const MsInstall&) { return TelemetryCode::msInstall; },
                          [](const MsFirstDictationOk&) { return TelemetryCode::msFirstDictationOk; },
                          [](const MicDenied&) { return TelemetryCode::micDenied; },
                          [](const AxMissing&) { return TelemetryCode::axMissing; },
                          [](const UncleanExit&) { return TelemetryCode::uncleanExit; },
                          [](const DiagSelfFail&) { return TelemetryCode::diagSelfFail; },
                          [](const WipeIncomplete&) { return TelemetryCode::wipeIncomplete; },
                          [](const auto&) { return TelemetryCode::clientIssue; },
                      },
                      payload);
}

DiagCategory TelemetryEvent::category() const {
    using detail_TelemetryEvent::Overloaded;
    using C = DiagCategory;
    return std::visit(Overloaded{
                          [](const MsOnboardStep&) { return C::milestone; },
                          [](const MsInstall&) { return C::milestone; },
                          [](const MsFirstDictationOk&) { return C::milestone; },
                          [](const ClientIssueEvent&) { return C::dictation; },
                          [](const LiveEnd&) { return C::dictation; },
                          [](const DictationEnd&) { return C::dictation; },
                          [](const FieldNavFailed&) { return C::insert; },
                          [](const HotkeyTapDead&) { return C::auth; },
                          [](const MicDenied&) { return C::auth; },
                          [](const AxMissing&) { return C::auth; },
                          [](const auto&) { return C::app; },
                      },
                      payload);
}

TelemetryFields TelemetryEvent::fields() const {
    using detail_TelemetryEvent::Overloaded;
    detail_TelemetryEvent::FieldBuilder b;
    std::visit(Overloaded{
                   [&](const MsOnboardStep& e) { b.enumValue("step", e.step); },
                   [&](const ClientIssueEvent& e) {
                       b.enumValue("issue", e.issue);
                       b.identifier("sdid", e.sdid);
                       if (e.attempt)
                           b.slug("attempt", *e.attempt);
                       b.enumValue("anchor", e.anchor);
                   },
                   [&](const DeviceModeProblem& e) {
                       b.slug("issue", QStringLiteral("device_mode_problem"));
                       b.enumValue("dev", e.device);
                   },
                   [&](const DeviceLostRecording& e) {
                       b.slug("issue", QStringLiteral("device_lost_recording"));
                       b.enumValue("dev", e.device);
                   },
                   [&](const DevicePressRejected& e) {
                       b.slug("issue", QStringLiteral("device_press_rejected"));
                       b.enumValue("dev", e.device);
                       b.enumValue("act", e.action);
                       b.enumValue("why", e.why);
                       b.integer("n", e.presses);
                   },
                   [&](const FieldNavFailed& e) {
                       b.slug("issue", QStringLiteral("field_nav_failed"));
                       b.enumValue("res", e.result);
                       b.slug("dir", e.forward ? QStringLiteral("next") : QStringLiteral("previous"));
                       b.integer("strokes", e.strokes);
                       b.boolean("rst", e.restored);
                   },
                   [&](const LiveEnd& e) {
                       b.slug("issue", QStringLiteral("live_end"));
                       b.enumValue("delivery", e.delivery);
                       b.integer("stop_ms", e.stopMs);
                       b.identifier("sdid", e.sdid);
                       b.integer("tail_ms", e.tailMs);
                       b.integer("final_ms", e.finalMs);
                       b.integer("deliver_ms", e.deliverMs);
                   },
                   [&](const AgentSetupFailed& e) {
                       b.slug("issue", QStringLiteral("agent_setup_failed"));
                       b.enumValue("why", e.why);
                       b.enumValue("id", e.tool);
                   },
                   [&](const AgentListenerFailed& e) {
                       b.slug("issue", QStringLiteral("agent_listener_failed"));
                       b.enumValue("why", e.why);
                   },
                   [&](const AgentReplyFailed& e) {
                       b.slug("issue", QStringLiteral("agent_reply_failed"));
                       b.enumValue("via", e.via);
                       b.enumValue("id", e.tool);
                   },
                   [&](const AgentEventsRejected& e) {
                       b.slug("issue", QStringLiteral("agent_events_rejected"));
                       b.enumValue("why", e.why);
                       b.enumValue("id", e.tool);
                   },
                   [&](const DictationEnd& e) { detail_TelemetryEvent::dictationEndFields(b, e); },
                   [&](const HotkeyTapDead& e) { b.enumValue("at", e.site); },
                   [&](const HardBlock426& e) {
                       b.put("own", TelemetryValue::version(e.own));
                       b.put("min", TelemetryValue::version(e.min));
                   },
                   [](const auto&) {},
               },
               payload);
    return std::move(b.fields);
}

} // namespace zv
