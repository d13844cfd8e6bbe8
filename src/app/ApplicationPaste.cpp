#include "app/Application.h"
#include "shell/FrontApplication.h"

#include "fields/FieldNavigation.h"
#include "fields/FieldPasteTargets.h"
#include "fields/FieldTextAccessor.h"
#include "foundation/AppInfo.h"
#include "paste/KeySynth.h"
#include "paste/PasteboardSync.h"
#include "paste/TextInserter.h"
#include "paste/TextModuleStarter.h"
#include "platform/events/KeyCodes.h"
#include "platform/inputstate/InputState.h"
#include "platform/workspace/Workspace.h"
#include "stores/SettingsStore.h"
#include "stores/TextModuleRules.h"
#include "text/InlineMarkupConverter.h"

namespace zv::detail_ApplicationPaste {

// A spoken text module's own check of its start field, asked right before the paste chord.
struct ModuleTargetCheck final : PasteTargetCheck {
    explicit ModuleTargetCheck(const std::function<bool()>& stillValid) : stillValid(stillValid) {}
    bool stillTarget() const override { return !stillValid || stillValid(); }
    const std::function<bool()>& stillValid;
};

} // namespace zv::detail_ApplicationPaste

namespace zv {

void Application::startPaste() {
    keySynth_ = std::make_shared<KeySynth>(platform_.keyEvents, platform_.keyboardLayout);
    pasteboardSync_ = std::make_shared<PasteboardSync>(keySynth_);
    // The field layer answers the paste path's questions about the focused field; it outlives the
    // inserter.
    pasteTargets_ = std::make_unique<FieldPasteTargets>(*fields_, platform_.inputState);
    textInserter_ = TextInserter::create(platform_.pasteboard, pasteboardSync_,
                                         AppInfo::current().bundleIdentifier, *pasteTargets_);
    textInserter_->markup = {&InlineMarkupConverter::plainText, &InlineMarkupConverter::html};
    // Other pasteboard users wait while a paste still expects its first fetch.
    std::weak_ptr<TextInserter> weakInserter = textInserter_;
    pasteboardSync_->prepareForForeignUse = [weakInserter] {
        const auto inserter = weakInserter.lock();
        return !inserter || inserter->finishPendingPaste();
    };
    started(QStringLiteral("text inserter"), [this] {
        // The user's clipboard is back, or the dictated text is real data, before the program ends.
        textInserter_->flushPending();
        pasteboardSync_->prepareForForeignUse = nullptr;
        textInserter_.reset();
        pasteTargets_.reset();
        pasteboardSync_.reset();
        keySynth_.reset();
    });

    textModuleStarter_ = TextModuleStarter::create();
    // A module's template as the plain text it inserts; none when it does not parse.
    textModuleStarter_->render = [](const QString& bodySource) -> std::optional<QString> {
        const auto document = TextModuleDocument::parse(bodySource);
        return document ? std::optional(document->previewText()) : std::nullopt;
    };
    textModuleStarter_->insert = [this, weakInserter](const QString& text, const TargetApplication& app,
                                                      std::function<bool()> stillValid,
                                                      std::function<void()> lost) {
        const auto inserter = weakInserter.lock();
        if (!inserter)
            return TextInserter::Outcome::skipped;
        TextInserter::Request request;
        request.text = text;
        request.restoreClipboard = settings_->restoreClipboardAfterPaste();
        request.restoreDelay = settings_->clipboardRestoreDelay();
        request.boundApplication = app;
        request.telemetry = false;
        followNextPaste(*inserter, {.notFetched = [lost](std::optional<TargetApplication>) {
            if (lost)
                lost();
        }});
        const detail_ApplicationPaste::ModuleTargetCheck check(stillValid);
        return inserter->insert(std::move(request), &check);
    };
    // Typing or a click since the command was spoken keeps the module out of the field: the
    // starter compares the user's input counters with those taken then.
    textModuleStarter_->inputSnapshot = userInputNow;
    started(QStringLiteral("text module starter"), [this] {
        textModuleStarter_->cancel();
        textModuleStarter_.reset();
    });

    // Moving between fields presses Tab (Shift-Tab backwards) once, as our own event.
    FieldNavigation::setChordPoster([weakSynth = std::weak_ptr<KeySynth>(keySynth_)](NavigationChord chord) {
        const auto synth = weakSynth.lock();
        return synth && synth->postKeyChord(keys::Tab,
                                            chord == NavigationChord::shiftTab ? ChordModifier::Shift
                                                                               : ChordModifier::None,
                                            1);
    });
    started(QStringLiteral("field navigation keys"), [] { FieldNavigation::setChordPoster(nullptr); });
}

} // namespace zv
