#include "app/Application.h"

#include "editing/EditCommandExecutor.h"
#include "editing/EditPathCache.h"
#include "fields/FieldTextAccessor.h"
#include "paste/KeySynth.h"
#include "paste/PasteboardSync.h"
#include "controller/DictationController.h"

namespace zv {

namespace detail_ApplicationEditing {

DictationController::LiveCommandOutcome commandOutcome(const EditCommandExecutor::Outcome& outcome) {
    using Kind = DictationController::LiveCommandOutcome::Kind;
    if (const auto* refused = std::get_if<EditCommandExecutor::Refused>(&outcome))
        return {Kind::refused, refused->title, refused->detail};
    if (const auto* unclear = std::get_if<EditCommandExecutor::FailedFieldUnclear>(&outcome))
        return {Kind::fieldUnclear, unclear->title, unclear->detail};
    return {};
}

} // namespace detail_ApplicationEditing

// The voice edit commands act through the field layer and the program's own key events; the
// executor lives for the whole run so that its memory of our inserts survives between dictations.
void Application::startEditing() {
    if (!fields_)
        return;
    editExecutor_ =
        std::make_unique<EditCommandExecutor>(*fields_, keySynth_, pasteboardSync_, editPathCache_.get());
    started(QStringLiteral("edit command executor"), [this] { editExecutor_.reset(); });
}

// The controller's voice edit commands go to the executor: live ones while the text streams, the
// command that was all a dictation said, and the one held back until the dictation ended. Each
// waits for the field without holding up the program; its refusal is shown as a notice.
void Application::startControllerEditCommands() {
    using detail_ApplicationEditing::commandOutcome;
    using Held = DictationController::HeldCommandResult;
    DictationController* c = controller_.get();
    EditCommandExecutor* executor = editExecutor_.get();
    if (!c || !executor)
        return;
    c->executeLiveEditCommand =
        [executor](const EditCommandRequest& request, const DictationController::EditCommandContext& context,
                   std::function<void(DictationController::LiveCommandOutcome)> done) {
            executor->run(request.action, request.arguments, context.pathKey, context.mode,
                          context.capability,
                          [done](EditCommandExecutor::Outcome outcome) { done(commandOutcome(outcome)); });
        };
    const QPointer<DictationController> controller(c);
    c->reportCommandRefusal =
        [controller,
         executor](EditCommandAction action, const QStringList& arguments, const DictationRun&,
                   std::function<void(std::optional<DictationController::CommandRefusal>)> answer) {
            const auto context =
                controller ? controller->editCommandContext() : DictationController::EditCommandContext{};
            executor->run(action, arguments, context.pathKey, context.mode, context.capability,
                          [answer](EditCommandExecutor::Outcome outcome) {
                              using Kind = DictationController::LiveCommandOutcome::Kind;
                              const auto result = commandOutcome(outcome);
                              if (result.kind == Kind::done)
                                  return answer(std::nullopt);
                              answer(DictationController::CommandRefusal{
                                  result.title, result.detail, result.kind == Kind::refused ? 0 : 1});
                          });
        };
    c->postCommandRefusal = [controller](const QString& title, const std::optional<QString>& detail, int) {
        if (controller)
            controller->postCommandRefusalNotice(title, detail);
    };
    c->runEditCommand = [controller](const EditCommandRequest& request, std::function<void(int)> done) {
        if (!controller)
            return done(1);
        controller->runHeldCommand(request.action, request.arguments, [done](Held result) {
            done(result == Held::executed ? 0 : result == Held::refused ? 1 : 2);
        });
    };
}

} // namespace zv
