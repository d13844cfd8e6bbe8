#include "agent/AgentIntake.h"

#include "agent/AgentInboxStore.h"
#include "agent/AgentLog.h"
#include "agent/AgentSessionNames.h"
#include "agent/AgentSessionRegistry.h"
#include "agent/AgentText.h"
#include "diagnostics/DeviceTelemetry.h"
#include "diagnostics/TelemetrySink.h"
#include "foundation/DispatchQueue.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"

#include <QPointer>
#include <chrono>

namespace zv {

namespace detail_AgentIntake {

using namespace std::chrono_literals;

// Claude Code's records are read once more after each of its cards, so a session it registered
// just now is known when the user answers.
constexpr auto kRegistryVerzoegerung = 1500ms;

std::optional<QString> textVon(const wire::AgentHookEvent& event, std::string_view key) {
    if (auto value = event.text(key))
        return QString::fromStdString(*value);
    return std::nullopt;
}

std::optional<QString> textVon(const wire::AgentHookEvent& event, std::string_view first,
                               std::string_view second) {
    if (auto value = textVon(event, first))
        return value;
    return textVon(event, second);
}

std::optional<QString> sessionIdVon(const wire::AgentHookEvent& event) {
    return textVon(event, "session_id", "sessionId");
}

bool withFiles(const QString& adapter) {
    return adapter == u"codex" || adapter == u"grok";
}

bool isPermissionRequest(const wire::AgentHookEvent& event) {
    return textVon(event, "hook_event_name") == QStringLiteral("PermissionRequest");
}

void speichern(QMap<QString, bool>& cache, const QString& key, bool value) {
    if (cache.size() >= AgentIntake::kUrteilGrenze)
        cache.clear();
    cache.insert(key, value);
}

std::optional<TelemetryEvent::AgentEventRejection> ablehnungsGrund(AgentDropReason reason) {
    using R = TelemetryEvent::AgentEventRejection;
    switch (reason) {
    case AgentDropReason::noSession:
        return R::noSession;
    case AgentDropReason::duplicateCompletion:
        return std::nullopt;
    case AgentDropReason::malformed:
        return R::malformed;
    case AgentDropReason::unsupportedSourceVersion:
        return R::unsupportedVersion;
    }
    return std::nullopt;
}

// What the tools' session files tell about a session, read on the sessions queue.
struct Verdicts {
    std::optional<bool> background;
    std::optional<bool> selfReviewedApprovals;
};

Verdicts lesen(const AgentAgentenAblage& ablage, const QString& adapter, const QString& session,
               const std::optional<QString>& transcript, bool background, bool approvals) {
    Verdicts out;
    if (background)
        out.background = adapter == u"codex" ? ablage.codexHintergrundlauf(session, transcript)
                                             : ablage.grokHintergrundlauf(session);
    if (approvals && out.background != true)
        out.selfReviewedApprovals = ablage.codexPrueftFreigabenSelbst(session, transcript);
    return out;
}

} // namespace detail_AgentIntake

std::optional<std::variant<GrokSitzungsWechsel, GrokSitzungsWechselOhneIds>>
grokSitzungsWechsel(const wire::AgentHookEvent& event) {
    using detail_AgentIntake::sessionIdVon;
    using detail_AgentIntake::textVon;
    // The ids cut as the normaliser cuts them, so they name the cards the session made.
    constexpr int kIdLaenge = 256;
    const QString name = textVon(event, "hook_event_name", "hookEventName").value_or(QString());
    if (name == u"UserPromptSubmit" || name == u"user_prompt_submit") {
        const std::optional<QString> session = agentHartKuerzen(sessionIdVon(event), kIdLaenge);
        if (!session)
            return GrokSitzungsWechselOhneIds{};
        return GrokSitzungsWechsel{*session, std::nullopt};
    }
    if (name == u"StopCancelled" || name == u"stop_cancelled") {
        const std::optional<QString> session = agentHartKuerzen(sessionIdVon(event), kIdLaenge);
        const std::optional<QString> prompt =
            agentHartKuerzen(textVon(event, "promptId", "prompt_id"), kIdLaenge);
        if (!session || event.hat("subagentType") || !prompt)
            return GrokSitzungsWechselOhneIds{};
        return GrokSitzungsWechsel{*session, prompt};
    }
    return std::nullopt;
}

AgentIntake::AgentIntake(AgentInboxStore& store, AgentSessionNames& names, TelemetrySink& telemetry,
                         QString home, std::shared_ptr<DispatchQueue> queue, QObject* parent)
    : QObject(parent), store_(store), names_(names), telemetry_(telemetry), home_(std::move(home)),
      queue_(std::move(queue)) {}

AgentIntake::~AgentIntake() = default;

void AgentIntake::hookEreignisAnnehmen(const std::optional<wire::AgentHookEvent>& event,
                                       const QString& adapter, Done done) {
    state_.pending.push_back(Pending{event, adapter, std::move(done)});
    next();
}

void AgentIntake::next() {
    while (!state_.pending.empty() && !state_.reading) {
        if (needsRead(state_.pending.front())) {
            startRead(state_.pending.front());
            return;
        }
        Pending pending = std::move(state_.pending.front());
        state_.pending.pop_front();
        evaluate(std::move(pending));
    }
}

bool AgentIntake::needsRead(const Pending& pending) const {
    using namespace detail_AgentIntake;
    if (pending.read || !pending.event || !withFiles(pending.adapter))
        return false;
    const std::optional<QString> session = sessionIdVon(*pending.event);
    if (!session)
        return false;
    const auto cached = state_.hintergrundUrteile.constFind(pending.adapter + QLatin1Char('#') + *session);
    if (cached == state_.hintergrundUrteile.cend())
        return true;
    // Whether Codex reviews its approvals itself is asked afresh for every request of its own.
    return !*cached && pending.adapter == u"codex" && isPermissionRequest(*pending.event);
}

void AgentIntake::startRead(Pending& pending) {
    using namespace detail_AgentIntake;
    state_.reading = true;
    const wire::AgentHookEvent& event = *pending.event;
    const QString session = *sessionIdVon(event);
    const QString key = pending.adapter + QLatin1Char('#') + session;
    const bool background = !state_.hintergrundUrteile.contains(key);
    const bool approvals = pending.adapter == u"codex" && isPermissionRequest(event);
    queue_->async([ablage = AgentAgentenAblage::forHome(home_), adapter = pending.adapter, session,
                   transcript = textVon(event, "transcript_path"), background, approvals, key,
                   self = QPointer<AgentIntake>(this)] {
        const Verdicts verdicts = lesen(ablage, adapter, session, transcript, background, approvals);
        MainQueue::instance().async([self, key, verdicts] {
            if (!self)
                return;
            State& s = self->state_;
            s.reading = false;
            if (verdicts.background)
                speichern(s.hintergrundUrteile, key, *verdicts.background);
            if (!s.pending.empty()) {
                s.pending.front().read = true;
                s.pending.front().selfReviewedApprovals = verdicts.selfReviewedApprovals;
            }
            self->next();
        });
    });
}

bool AgentIntake::backgroundRun(const std::optional<QString>& session, const QString& adapter) const {
    if (!detail_AgentIntake::withFiles(adapter) || !session)
        return false;
    // A session never turns from interactive into a background run: a known verdict stands.
    return state_.hintergrundUrteile.value(adapter + QLatin1Char('#') + *session, false);
}

bool AgentIntake::codexPrueftFreigabe(const Pending& pending) {
    using namespace detail_AgentIntake;
    if (!isPermissionRequest(*pending.event))
        return false;
    const std::optional<QString> session = sessionIdVon(*pending.event);
    if (!session)
        return false;
    if (pending.selfReviewedApprovals) {
        speichern(state_.codexFreigabePruefer, *session, *pending.selfReviewedApprovals);
        return *pending.selfReviewedApprovals;
    }
    // The files could not tell this time: what they told last stands.
    return state_.codexFreigabePruefer.value(*session, false);
}

void AgentIntake::evaluate(Pending pending) {
    using namespace detail_AgentIntake;
    if (pending.event) {
        const wire::AgentHookEvent& event = *pending.event;
        if (backgroundRun(sessionIdVon(event), pending.adapter)) {
            qCInfo(lcAgentLoop).noquote()
                << QStringLiteral("Agent-Ereignis verworfen: Hintergrundlauf (%1)").arg(pending.adapter);
            return pending.done(Dropped{});
        }
        if (pending.adapter == u"codex" && codexPrueftFreigabe(pending)) {
            qCInfo(lcAgentLoop) << "Agent-Ereignis verworfen: Codex prüft die Freigabe selbst";
            return pending.done(Dropped{});
        }
        // A Grok prompt or a cancelled stop only tells that the session went on: never a card.
        if (pending.adapter == u"grok") {
            if (const auto wechsel = grokSitzungsWechsel(event)) {
                if (const auto* mitIds = std::get_if<GrokSitzungsWechsel>(&*wechsel))
                    return pending.done(MovedOn{mitIds->sessionId, pending.adapter, mitIds->promptId});
                return pending.done(Dropped{});
            }
        }
    }
    normalise(pending);
}

void AgentIntake::normalise(const Pending& pending) {
    using namespace detail_AgentIntake;
    const QString& adapter = pending.adapter;
    // The card goes into the inbox under the name its session has, in the same change.
    const AgentNormalizationResult result = store_.ereignisVerarbeiten(
        pending.event, adapter, [this](const QString& a, const QString& s) { return names_.name(a, s); });
    if (const auto* nurSession = std::get_if<AgentNormalizedSessionOnly>(&result)) {
        telemetry_.count(TelemetryCounter::agentEventIn);
        return pending.done(SessionOnly{nurSession->observation});
    }
    if (const auto* drop = std::get_if<AgentNormalizedDrop>(&result)) {
        qCInfo(lcAgentLoop).noquote()
            << QStringLiteral("Agent-Ereignis verworfen: %1 (%2)").arg(toRaw(drop->reason), adapter);
        if (const auto grund = ablehnungsGrund(drop->reason))
            ablehnungMelden(adapter, *grund);
        return pending.done(Dropped{});
    }
    const AgentInboxItem& item = std::get<AgentNormalizedItem>(result).item;
    telemetry_.count(TelemetryCounter::agentEventIn);
    if (item.eventKind == AgentEventKind::unknown)
        ablehnungMelden(adapter, TelemetryEvent::AgentEventRejection::unknownEvent);
    const std::optional<AgentInboxItem> karte = store_.element(item.id);
    if (!karte) {
        qCInfo(lcAgentLoop).noquote() << QStringLiteral("Agent-Ereignis vom Store verworfen: %1 (%2)")
                                             .arg(toRaw(item.eventKind), adapter);
        return pending.done(Dropped{});
    }
    qCInfo(lcAgentLoop).noquote()
        << QStringLiteral("Agent-Ereignis: Karte %1 (%2)").arg(toRaw(item.eventKind), adapter);
    // The session's name is read again now, off the main thread; Claude Code's records once more a
    // moment later.
    names_.refresh(item.adapter, item.sessionId);
    if (adapter == u"claude_code")
        Scheduler::current().after(MainQueue::instance(), kRegistryVerzoegerung,
                                   [names = QPointer<AgentSessionNames>(&names_)] {
                                       if (names)
                                           names->registryNeuLesen();
                                   });
    Card card{*karte, std::nullopt};
    // A card was made, so the event was read.
    if (item.eventKind == AgentEventKind::turnCompleted)
        card.lastAssistantMessage = textVon(*pending.event, "last_assistant_message", "lastAssistantMessage");
    pending.done(card);
}

void AgentIntake::istHintergrundLauf(const std::optional<QString>& session,
                                     const std::optional<QString>& transcriptPath, const QString& adapter,
                                     std::function<void(bool)> done) {
    using namespace detail_AgentIntake;
    if (!withFiles(adapter) || !session)
        return done(false);
    const QString key = adapter + QLatin1Char('#') + *session;
    if (const auto it = state_.hintergrundUrteile.constFind(key); it != state_.hintergrundUrteile.cend())
        return done(*it);
    queue_->async([ablage = AgentAgentenAblage::forHome(home_), adapter, session = *session, transcriptPath,
                   key, self = QPointer<AgentIntake>(this), done = std::move(done)] {
        const Verdicts verdicts = lesen(ablage, adapter, session, transcriptPath, true, false);
        MainQueue::instance().async([self, key, verdicts, done] {
            if (self && verdicts.background)
                speichern(self->state_.hintergrundUrteile, key, *verdicts.background);
            done(verdicts.background.value_or(false));
        });
    });
}

void AgentIntake::ablehnungMelden(const QString& adapter, TelemetryEvent::AgentEventRejection reason) {
    reportAgentEventRejectedOnce(agentToolFromName(adapter), reason, telemetry_, reported_, reportedLock_);
}

} // namespace zv
