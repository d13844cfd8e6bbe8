#include "editing/ExecutorEditing.h"

#include "editing/EditCommandExecutor.h"

namespace zv {

namespace detail_ExecutorEditing {

LiveCommandOutcome commandOutcome(const EditCommandExecutor::Outcome& outcome) {
    using Kind = LiveCommandOutcome::Kind;
    if (const auto* refused = std::get_if<EditCommandExecutor::Refused>(&outcome))
        return {Kind::refused, refused->title, refused->detail};
    if (const auto* unclear = std::get_if<EditCommandExecutor::FailedFieldUnclear>(&outcome))
        return {Kind::fieldUnclear, unclear->title, unclear->detail};
    return {};
}

} // namespace detail_ExecutorEditing

void ExecutorEditing::runLive(const EditCommandRequest& request, const EditCommandContext& context,
                              LiveDone done) {
    executor_->run(request.action, request.arguments, context.pathKey, context.mode, context.capability,
                   [done](EditCommandExecutor::Outcome outcome) {
                       done(detail_ExecutorEditing::commandOutcome(outcome));
                   });
}

void ExecutorEditing::runHeld(EditCommandAction action, const QStringList& arguments,
                              const DictationRunRecord&, const EditCommandContext& context,
                              HeldAnswer answer) {
    executor_->run(
        action, arguments, context.pathKey, context.mode, context.capability,
        [answer](EditCommandExecutor::Outcome outcome) {
            using Kind = LiveCommandOutcome::Kind;
            const auto result = detail_ExecutorEditing::commandOutcome(outcome);
            if (result.kind == Kind::done)
                return answer(std::nullopt);
            answer(CommandRefusal{result.title, result.detail, result.kind == Kind::refused ? 0 : 1});
        });
}

void ExecutorEditing::clearInsertStack() {
    if (executor_)
        executor_->clearInsertStack();
}

std::optional<OwnInsert> ExecutorEditing::lastOwnInsert() const {
    if (!executor_)
        return std::nullopt;
    const auto last = executor_->lastOwnInsert();
    if (!last)
        return std::nullopt;
    return OwnInsert{last->text, last->element, last->frontmostPID};
}

void ExecutorEditing::recordOwnInsert(const QString& text) {
    if (executor_)
        executor_->recordOwnInsert(text);
}

void ExecutorEditing::clearOwnInsertStack() {
    clearInsertStack();
}

} // namespace zv
