#include "app/Application.h"

#include "controller/DictationPipeline.h"
#include "editing/EditCommandExecutor.h"
#include "editing/EditPathCache.h"
#include "editing/SettingsShortcutKeys.h"
#include "fields/FieldTextAccessor.h"
#include "paste/KeySynth.h"
#include "paste/PasteboardSync.h"

namespace zv {

// The voice edit commands act through the field layer and the program's own key events; the
// executor lives for the whole run so that its memory of our inserts survives between dictations.
void Application::startEditing() {
    if (!fields_)
        return;
    shortcutKeys_ = std::make_unique<SettingsShortcutKeys>(*settings_);
    editExecutor_ = std::make_unique<EditCommandExecutor>(*fields_, keySynth_, pasteboardSync_,
                                                          editPathCache_.get(), *shortcutKeys_);
    started(QStringLiteral("edit command executor"), [this] {
        editExecutor_.reset();
        shortcutKeys_.reset();
    });
}

// The controller's voice edit commands go to the executor through its editing seam: live ones while
// the text streams, the command that was all a dictation said, and the one held back until the
// dictation ended. Each waits for the field without holding up the program; its refusal is shown
// as a notice.
void Application::startControllerEditCommands() {
    if (controller_ && editExecutor_)
        controller_->runEditCommandsThroughDelivery();
}

} // namespace zv
