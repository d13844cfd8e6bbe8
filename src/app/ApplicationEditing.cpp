#include "app/Application.h"

#include "controller/DictationController.h"
#include "editing/EditCommandExecutor.h"
#include "editing/EditPathCache.h"
#include "fields/FieldTextAccessor.h"
#include "paste/KeySynth.h"
#include "paste/PasteboardSync.h"

namespace zv {

// The voice edit commands act through the field layer and the program's own key events; the
// executor lives for the whole run so that its memory of our inserts survives between dictations.
void Application::startEditing() {
    if (!fields_)
        return;
    editExecutor_ =
        std::make_unique<EditCommandExecutor>(*fields_, keySynth_, pasteboardSync_, editPathCache_.get());
    started(QStringLiteral("edit command executor"), [this] { editExecutor_.reset(); });
}

// The controller's voice edit commands go to the executor through its editing seam: live ones while
// the text streams, the command that was all a dictation said, and the one held back until the
// dictation ended. Each waits for the field without holding up the program; its refusal is shown
// as a notice.
void Application::startControllerEditCommands() {
    using Held = DictationController::HeldCommandResult;
    DictationController* c = controller_.get();
    if (!c || !editExecutor_)
        return;
    const QPointer<DictationController> controller(c);
    c->delivery().hooks().postCommandRefusal = [controller](const QString& title,
                                                            const std::optional<QString>& detail, int) {
        if (controller)
            controller->liveDriver().postCommandRefusalNotice(title, detail);
    };
    c->results().setEditCommandRunner(
        [controller](const EditCommandRequest& request, std::function<void(int)> done) {
            if (!controller)
                return done(1);
            controller->delivery().runHeldCommand(request.action, request.arguments, [done](Held result) {
                done(result == Held::executed ? 0 : result == Held::refused ? 1 : 2);
            });
        });
}

} // namespace zv
