#include "app/Application.h"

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

} // namespace zv
