// The live coordinators of this and earlier dictations, and the voice edit commands run through
// them.

#include "controller/LiveDictationDriver.h"

#include "delivery/DirectDictationCoordinator.h"
#include "editing/EditCommandExecutor.h"
#include "fields/FieldTextAccessor.h"

#include <QCoreApplication>
#include <QPointer>

namespace zv {

namespace detail_LiveDictationDriverCoordinators {

bool isPhraseAction(EditCommandAction action) {
    return action == EditCommandAction::selectPhrase || action == EditCommandAction::insertBeforePhrase ||
           action == EditCommandAction::insertAfterPhrase;
}

} // namespace detail_LiveDictationDriverCoordinators

std::uint64_t LiveDictationDriver::adoptCoordinator(std::shared_ptr<DirectDictationCoordinator> c) {
    const std::uint64_t serial = state_.nextCoordinatorSerial++;
    state_.deliveringCoordinators[serial] = c;
    state_.coordinator = std::move(c);
    state_.coordinatorSerial = serial;
    return serial;
}

std::vector<std::uint64_t> LiveDictationDriver::deliveringCoordinatorSerials() {
    std::vector<std::uint64_t> serials;
    for (auto it = state_.deliveringCoordinators.begin(); it != state_.deliveringCoordinators.end();) {
        const auto coordinator = it->second.lock();
        if (!coordinator) {
            // A coordinator destroyed without reporting its end leaves no web target behind.
            Q_EMIT webDeliveryForgotten(it->first);
            it = state_.deliveringCoordinators.erase(it);
            continue;
        }
        if (!coordinator->hasCompleted())
            serials.push_back(it->first);
        ++it;
    }
    return serials;
}

void LiveDictationDriver::cancelLiveCoordinators(bool forget) {
    // A cancelled coordinator reports its end at once, which may drop it from the list.
    const auto live =
        forget ? std::exchange(state_.deliveringCoordinators, {}) : state_.deliveringCoordinators;
    for (const auto& [serial, weak] : live)
        if (auto coordinator = weak.lock())
            coordinator->cancel(false);
}

bool LiveDictationDriver::coordinatorTyped() const {
    return state_.coordinator && state_.coordinator->wroteOrRanCommand();
}

std::shared_ptr<DirectDictationCoordinator> LiveDictationDriver::liveCoordinator(std::uint64_t serial) const {
    const auto it = state_.deliveringCoordinators.find(serial);
    return it == state_.deliveringCoordinators.end() ? nullptr : it->second.lock();
}

bool LiveDictationDriver::isInlineCandidate(const QString& text, bool commandsActive) const {
    if (current().outputMode() != DictationOutputMode::direct || !commandsActive)
        return false;
    const auto [german, english] = EditCommandSpec::languageFlags(current().record().editLangMain);
    return EditCommandRequest::parse(text, german, english, true).has_value();
}

live::InlineResult
LiveDictationDriver::runLiveEditCommand(const EditCommandRequest& request,
                                        std::weak_ptr<DirectDictationCoordinator> coordinator) {
    using namespace detail_LiveDictationDriverCoordinators;
    if (editExecutor().liveMutationGuardIsAnchor && editExecutor().liveMutationGuard &&
        !editExecutor().liveMutationGuard->holds()) {
        state_.commands.postCommandRefusalNotice(
            QCoreApplication::translate("DictationPipeline", "Befehl nicht ausgeführt"),
            QCoreApplication::translate("DictationPipeline", "Befehle wirken nur im verankerten Feld."));
        return live::InlineResult::refused;
    }
    if (isPhraseAction(request.action) && current().record().translationActive) {
        state_.commands.postCommandRefusalNotice(
            QCoreApplication::translate("DictationPipeline", "Befehl nicht verfügbar"),
            QCoreApplication::translate("DictationPipeline",
                                        "Beim Übersetzen geht dieser Sprachbefehl nicht."));
        return live::InlineResult::refused;
    }
    if (!seams().editing.runsLiveCommands())
        return live::InlineResult::notCommand;
    // The executor waits for the field between its steps: an answer that comes later goes to the
    // coordinator, whose queue stands still until then.
    struct Pending {
        std::optional<live::InlineResult> result;
        bool answered = false;
    };
    auto pending = std::make_shared<Pending>();
    QPointer<LiveDictationDriver> self(this);
    seams().editing.runLive(request, state_.commands.editCommandContext(),
                            [self, pending, coordinator, request](LiveCommandOutcome outcome) {
                                const live::InlineResult result =
                                    self ? self->liveCommandResult(request, outcome)
                                         : live::InlineResult::refused;
                                if (!pending->answered) {
                                    pending->result = result;
                                    return;
                                }
                                if (auto c = coordinator.lock())
                                    c->commandFinished(result);
                            });
    pending->answered = true;
    return pending->result.value_or(live::InlineResult::running);
}

live::InlineResult LiveDictationDriver::liveCommandResult(const EditCommandRequest& request,
                                                          const LiveCommandOutcome& outcome) {
    switch (outcome.kind) {
    case LiveCommandOutcome::Kind::done:
        return request.action == EditCommandAction::scratchThat ? live::InlineResult::scratched
                                                                : live::InlineResult::fieldChanged;
    case LiveCommandOutcome::Kind::refused:
        state_.commands.postCommandRefusalNotice(outcome.title, outcome.detail);
        return live::InlineResult::refused;
    case LiveCommandOutcome::Kind::fieldUnclear:
        state_.commands.postCommandRefusalNotice(outcome.title, outcome.detail);
        return live::InlineResult::fieldUnclear;
    }
    return live::InlineResult::notCommand;
}

bool LiveDictationDriver::anyCoordinatorBusy() const {
    for (const auto& [serial, weak] : state_.deliveringCoordinators)
        if (const auto c = weak.lock(); c && c->isBusy())
            return true;
    return false;
}

} // namespace zv
