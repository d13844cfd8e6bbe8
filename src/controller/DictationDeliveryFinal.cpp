// The end of a dictation whose text was typed live: the last words go to the live coordinator,
// which is closed; a voice command it held back runs now; text that did not reach the field is
// offered again in a notice; and the dictation's one end record is written, at once or when the
// coordinator's last step (a return to the start field, a web write awaiting confirmation) ends.

#include "controller/DictationDelivery.h"

#include "controller/DictationResults.h"
#include "controller/LiveDictationDriver.h"
#include "controller/RescueFlow.h"
#include "controller/ReturnHoldWindow.h"
#include "delivery/DirectDictationCoordinator.h"
#include "diagnostics/ZVDiag.h"
#include "editing/EditCommandExecutor.h"
#include "foundation/Scheduler.h"
#include "history/HistoryStore.h"
#include "paste/TextInserter.h"
#include "session/DictationSession.h"
#include "stores/AccountStore.h"
#include "stores/SessionStore.h"
#include "stores/SettingsStore.h"
#include "text/DictationMarkers.h"
#include "text/InlineMarkupConverter.h"

#include <QCoreApplication>

namespace zv {

namespace detail_DictationDeliveryFinal {

QString tr(const char* text) {
    return QCoreApplication::translate("DictationPipeline", text);
}

// Blank means spaces and tabs only: a line break is something the user said.
bool isBlankTail(const QString& text) {
    for (const QChar c : text)
        if (c != u' ' && c != u'\t')
            return false;
    return true;
}

// The report of a live delivery completes the end record frozen at the close, once.
DictationDelivery::DeliveryReport deferredReport(const DictationEnding& ending,
                                                 std::optional<FrozenTerminal> frozen) {
    if (!frozen)
        return {};
    auto once = std::make_shared<bool>(false);
    return [ending, frozen = *frozen, once](auto outcome, auto reason, auto degraded, auto detail) {
        ending.writeAbandoned(frozen, outcome, reason, degraded, detail, once);
    };
}

} // namespace detail_DictationDeliveryFinal

std::pair<std::optional<QString>, std::optional<QString>>
DictationDelivery::pasteOutcomeNoticeText(bool unconfirmed, bool anchored, bool remainder) {
    using detail_DictationDeliveryFinal::tr;
    if (unconfirmed)
        return {QCoreApplication::translate("DictationPipeline", "Einfügen nicht bestätigt"),
                QCoreApplication::translate("DictationPipeline", "Prüfe, ob der Text im Feld steht.")};
    if (anchored)
        return {
            QCoreApplication::translate("DictationPipeline", "Nicht eingefügt"),
            QCoreApplication::translate("DictationPipeline", "Das verankerte Feld war nicht erreichbar.")};
    if (remainder)
        return {QCoreApplication::translate("DictationPipeline", "Rest nicht eingefügt"), std::nullopt};
    return {std::nullopt, std::nullopt};
}

void DictationDelivery::runHeldCommand(EditCommandAction action, const QStringList& arguments,
                                       std::function<void(HeldCommandResult)> done) {
    if (action == EditCommandAction::addToDictionary) {
        if (runs().enabled())
            seams().forms.showQuickDictionary();
        done(HeldCommandResult::executed);
        return;
    }
    QPointer<DictationDelivery> self(this);
    auto answer = [self, done](std::optional<CommandRefusal> refusal) {
        if (!refusal || (refusal->kind != 0 && refusal->kind != 1))
            return done(HeldCommandResult::executed);
        if (self)
            Q_EMIT self->heldCommandRefused(refusal->title, refusal->detail, refusal->kind);
        done(refusal->kind == 0 ? HeldCommandResult::refused : HeldCommandResult::fieldUnclear);
    };
    if (!seams().editing.runsHeldCommands()) {
        // Nothing can carry the command out: it is refused, never reported as done.
        answer(CommandRefusal{QCoreApplication::translate("DictationPipeline", "Befehl nicht ausgeführt"),
                              std::nullopt, 0});
        return;
    }
    seams().editing.runHeld(action, arguments, current().record(), live_.editCommandContext(),
                            std::move(answer));
}

void DictationDelivery::postNotInsertedLive(const live::Summary& summary, bool anchoredAllowed,
                                            const std::optional<QUuid>& dictationID) {
    if (summary.collected.isEmpty())
        return;
    const auto [title, detail] = pasteOutcomeNoticeText(
        summary.hasUnconfirmedDelivery, anchoredAllowed && summary.delivery.explicitTarget, anchoredAllowed);
    const QString text = DictationMarkers::replace(summary.collected);
    reportNotInserted(text, text, false, title, detail, dictationID, summary.delivery.targetApp);
}

bool DictationDelivery::deliverFinalText(const DictationResult& result,
                                         std::shared_ptr<DirectDictationCoordinator> coordinator,
                                         bool rescued, std::optional<PendingPartialCard> partialCard) {
    using namespace detail_DictationDeliveryFinal;
    using live::EndReason;
    using Outcome = TelemetryEvent::DictationOutcome;
    using Kind = TelemetryEvent::DictationKind;

    // 1.
    live_.coordinator().reset();
    const bool panelWanted = live_.takeDictionaryPanel();
    const DiagnosticsContext context = diagnosticsContext(result.diagClientRef);
    const DictationEnding& ending = result.ending;
    const std::optional<QString>& audioURL = result.audioFile;
    std::optional<LiveEndMeasurement> measurement;
    std::optional<FrozenTerminal> deferredEnd;
    bool focusLostMark = false;
    if (!coordinator)
        return true;

    // 2.
    if (!rescued) {
        const QString tail = DictationMarkers::replace(result.salvageTail);
        if (!isBlankTail(tail))
            coordinator->submitFinalText(tail);
    }

    // 3.
    const bool appendSpace = settings().effectiveSpaceAfterInsert();
    const live::Summary summary = coordinator->finish(appendSpace);

    const auto closing = [&] {
        QPointer<DictationDelivery> self(this);
        const DeliveryReport report = deferredReport(ending, deferredEnd);
        // At once when the delivery has completed by now; else the coordinator stays alive through
        // the closure it keeps until its last step has ended.
        coordinator->whenComplete([self, keep = coordinator, report, focusLostMark, measurement, rescued,
                                   partialCard, context, panelWanted](const LiveDeliverySummary& delivery) {
            finishDirectDelivery(delivery, report, focusLostMark, measurement, self, rescued, partialCard,
                                 context, panelWanted);
        });
    };
    const auto commandSuccess = [&ending] {
        ending.write(Outcome::success, std::nullopt, Kind::command,
                     ending.rescueActive() ? std::optional(TelemetryEvent::Degradation::rescued)
                                           : std::nullopt);
    };

    // 4. A command held back until the end.
    if (summary.heldCommand) {
        if (audioURL)
            discardDictationRecording(*audioURL, result.recording);
        runHeldCommand(
            summary.heldCommand->action, summary.heldCommand->arguments, [ending](HeldCommandResult result) {
                switch (result) {
                case HeldCommandResult::refused:
                    ending.write(Outcome::failed, TelemetryEvent::TerminalReason::commandRefused,
                                 Kind::command);
                    return;
                case HeldCommandResult::fieldUnclear:
                    ending.write(Outcome::failed, TelemetryEvent::TerminalReason::commandFieldUnclear,
                                 Kind::command);
                    return;
                case HeldCommandResult::executed:
                    ending.write(Outcome::success, std::nullopt, Kind::command,
                                 ending.rescueActive() ? std::optional(TelemetryEvent::Degradation::rescued)
                                                       : std::nullopt);
                    return;
                }
            });
        closing();
        return false;
    }

    // 5. Nothing but inline commands.
    if (summary.executedInlineCommand && !summary.typedAnything && summary.collected.isEmpty() &&
        !summary.startFieldPending) {
        if (audioURL)
            discardDictationRecording(*audioURL, result.recording);
        commandSuccess();
        closing();
        return false;
    }

    // 6. A text dictation.
    if (result.textLeftUnprocessed())
        Q_EMIT textLeftUnprocessed();
    const LiveDeliverySummary& end = summary.delivery;
    switch (summary.endReason) {
    case EndReason::normal:
        if (const auto& anchors = result.liveEndAnchors)
            measurement = LiveEndMeasurement{*anchors, TelemetryEnvelope::current()};
        if (end.outcome)
            emitLiveDeliveryEnd(ending, end);
        else
            deferredEnd = ending.freeze();
        break;
    case EndReason::focusLost:
        if (summary.startFieldPending) {
            // The return to the start field decides what reached the field.
            deferredEnd = ending.freeze();
            focusLostMark = true;
        } else {
            postNotInsertedLive(summary, true, result.dictationID);
            emitLiveDeliveryEnd(ending, end);
        }
        emptyOwnInsertStack();
        break;
    case EndReason::secureInput:
        postNotInsertedLive(summary, false, result.dictationID);
        emitLiveDeliveryEnd(ending, end);
        emptyOwnInsertStack();
        break;
    case EndReason::fieldUnclear:
    case EndReason::noTarget:
    case EndReason::targetUnclear:
    case EndReason::notFetched:
        postNotInsertedLive(summary, true, result.dictationID);
        emitLiveDeliveryEnd(ending, end);
        emptyOwnInsertStack();
        break;
    }
    closing();
    return true;
}

void DictationDelivery::routeStandardResult(const DictationResult& result, const QString& text,
                                            const std::optional<PendingPartialCard>& partial, bool posthoc) {
    const bool rescued = result.rescued;
    const bool resultIsPartial = result.partial;
    // The question collected for the assistant has been answered elsewhere by now.
    if (live_.coordinator() && live_.coordinator()->collectsForAssistant())
        live_.coordinator().reset();

    std::optional<RescueStartTarget> startTarget;
    bool handedToCoordinator = false;
    if (rescued) {
        startTarget = currentRescueStartTarget(std::exchange(state_.rescueStartTarget, std::nullopt),
                                               result.dictationID);
        if (live_.coordinator() && live_.coordinator()->webField().available()) {
            const bool rich =
                current().outcome().richMarkupText && *current().outcome().richMarkupText == text;
            Q_EMIT richMarkupDropped();
            live_.coordinator()->submitFinalText(rich ? InlineMarkupConverter::plainText(text) : text);
            handedToCoordinator = true;
        } else {
            live_.coordinator().reset();
        }
    }

    if (current().outputMode() == DictationOutputMode::direct && live_.coordinator() &&
        (!rescued || handedToCoordinator)) {
        if (!deliverFinalText(result, live_.coordinator(), handedToCoordinator, partial))
            return;
    } else {
        composeInsertion(result, text, startTarget, resultIsPartial, partial, posthoc);
    }

    if (current().record().recordingStartedAt)
        Q_EMIT recordingClockClosing(Scheduler::current().clock().wall());
    saveToHistory(result, text);
}

// ---- the end of a live delivery ----

DictationDelivery::LiveDeliveryReport DictationDelivery::liveDeliveryReport(const LiveDeliverySummary& end,
                                                                            bool failure) {
    using O = TelemetryEvent::DictationOutcome;
    using R = TelemetryEvent::TerminalReason;
    using D = TelemetryEvent::Degradation;
    using live::EndReason;
    if (end.webResult) {
        if (end.deliveryAbandoned)
            return {O::userAbort, std::nullopt, std::nullopt};
        switch (*end.webResult) {
        case WebResult::delivered:
            return {O::success, std::nullopt, std::nullopt};
        case WebResult::unconfirmed:
            return {O::failed, R::startFieldUnconfirmed, std::nullopt};
        case WebResult::failed:
            return {O::failed, R::insertFocusLost, std::nullopt};
        }
    }
    if (end.startFieldResult) {
        switch (*end.startFieldResult) {
        case live::StartFieldResult::failed:
            return {O::failed, R::insertFocusLost, std::nullopt};
        case live::StartFieldResult::unconfirmed:
            return {O::failed, R::startFieldUnconfirmed, std::nullopt};
        case live::StartFieldResult::delivered:
            return {O::success, std::nullopt, D::startField};
        }
    }
    if (failure)
        return {O::failed, R::insertFocusLost, std::nullopt};
    if (end.deliveryAbandoned)
        return {O::userAbort, std::nullopt, std::nullopt};
    switch (end.endReason) {
    case EndReason::normal:
        return {O::success, std::nullopt, std::nullopt};
    case EndReason::focusLost:
        return {O::failed, R::insertFocusLost, std::nullopt};
    case EndReason::secureInput:
        return {O::success, std::nullopt, D::clipboardOnly};
    case EndReason::fieldUnclear:
        return {O::failed, R::commandFieldUnclear, std::nullopt};
    case EndReason::noTarget:
    case EndReason::targetUnclear:
    case EndReason::notFetched:
        return {O::failed, R::insertFail, std::nullopt};
    }
    return {};
}

void DictationDelivery::finishDirectDelivery(const LiveDeliverySummary& end, const DeliveryReport& report,
                                             bool failure, std::optional<LiveEndMeasurement> measurement,
                                             QPointer<DictationDelivery> delivery, bool mayReportIncomplete,
                                             std::optional<PendingPartialCard> partialCard,
                                             DiagnosticsContext context, bool panelWanted) {
    if (report) {
        const LiveDeliveryReport r = liveDeliveryReport(end, failure);
        report(r.outcome, r.reason, r.degradation, end.detail);
    }
    const bool cancelled = end.outcome == live::DeliveryOutcome::cancelled;
    if (measurement && !end.startFieldResult) {
        using L = TelemetryEvent::LiveDelivery;
        const L delivery = cancelled                                  ? L::cancelled
                           : end.endReason != live::EndReason::normal ? L::degraded
                                                                      : L::ok;
        ZVDiag::shared().record(
            TelemetryEvent(measurement->anchors.liveEnd(delivery, Scheduler::current().clock().wall())),
            measurement->envelope);
    }
    if (!delivery)
        return;
    if (mayReportIncomplete && partialCard && end.webResult == WebResult::delivered)
        Q_EMIT delivery->partlyDelivered(*partialCard);
    QList<DiagSegment> segments;
    for (const live::DiagS4& d : end.diagS4)
        segments << DiagSegment{int(d.segIdx), d.inserted, d.corrected};
    delivery->uploadDiagSegments(segments, context.clientReference, context.token);
    if (panelWanted && !cancelled && delivery->runs().enabled())
        delivery->seams().forms.showQuickDictionary();
}

} // namespace zv
