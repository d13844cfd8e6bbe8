#include "app/Application.h"
#include "shell/FrontApplication.h"

#include "fields/FieldNavigation.h"
#include "fields/FieldPasteTargets.h"
#include "fields/FieldTextAccessor.h"
#include "fields/Interruption.h"
#include "fields/NavigationKeySynth.h"
#include "foundation/AppInfo.h"
#include "paste/KeySynth.h"
#include "paste/PasteboardSync.h"
#include "paste/TextInserter.h"
#include "paste/TextModuleStarter.h"
#include "platform/events/KeyCodes.h"
#include "platform/inputstate/InputState.h"
#include "platform/workspace/Workspace.h"
#include "stores/LibraryTextModules.h"
#include "stores/SettingsStore.h"
#include "text/InlineMarkupConverter.h"

namespace zv {

void Application::startPaste() {
    keySynth_ = std::make_shared<KeySynth>(platform_.keyEvents, platform_.keyboardLayout);
    pasteboardSync_ = std::make_shared<PasteboardSync>(keySynth_);
    // The field layer answers the paste path's questions about the focused field; it outlives the
    // inserter.
    pasteTargets_ = std::make_unique<FieldPasteTargets>(*fields_, platform_.inputState);
    textInserter_ = TextInserter::create(platform_.pasteboard, pasteboardSync_,
                                         AppInfo::current().bundleIdentifier, *pasteTargets_);
    textInserter_->markup = &InlineMarkupConversion::instance();
    // Other pasteboard users wait while a paste still expects its first fetch.
    pasteboardSync_->setForeignUse(textInserter_);
    started(QStringLiteral("text inserter"), [this] {
        // The user's clipboard is back, or the dictated text is real data, before the program ends.
        textInserter_->flushPending();
        pasteboardSync_->setForeignUse({});
        textInserter_.reset();
        pasteTargets_.reset();
        pasteboardSync_.reset();
        keySynth_.reset();
    });

    // A module's template as the plain text it inserts, and the user's input counters: typing or
    // a click since the command was spoken keeps the module out of the field.
    textModuleRenderer_ = std::make_unique<TextModuleTemplateRenderer>();
    userInputCounters_ = std::make_unique<ObservedUserInput>();
    textModuleStarter_ = TextModuleStarter::create(*textModuleRenderer_, *userInputCounters_);
    started(QStringLiteral("text module starter"), [this] {
        textModuleStarter_->cancel();
        textModuleStarter_.reset();
        userInputCounters_.reset();
        textModuleRenderer_.reset();
    });

    // Moving between fields presses Tab (Shift-Tab backwards) once, as our own event.
    FieldNavigation::installKeys(std::make_shared<NavigationKeySynth>(keySynth_));
    started(QStringLiteral("field navigation keys"), [] { FieldNavigation::installKeys(nullptr); });
}

} // namespace zv
