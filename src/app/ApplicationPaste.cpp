#include "app/Application.h"
#include "shell/FrontApplication.h"

#include "fields/FieldNavigation.h"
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

// What the paste path asks of the focused field and the running applications, answered by the
// field layer, which outlives the inserter.
inline TextInserter::FieldAccess fieldAccess(FieldTextAccessor* fx, std::shared_ptr<InputState> input) {
    using Verdict = TextInserter::TextTargetVerdict;
    TextInserter::FieldAccess access;
    access.accessibilityTrusted = [fx] { return fx->ax().isProcessTrusted(); };
    // Without trust the focus cannot be read; secure input switched on is then the only sign.
    // The secure check reads the focus; the writable-target check right after it takes that read.
    access.secureTarget = [fx, input] {
        if (!fx->ax().isProcessTrusted())
            return input && input->isSecureEventInputEnabled();
        const auto target = fx->readPasteTarget();
        return target && fx->isSecureElement(*target);
    };
    access.focusedTarget = [fx]() -> std::optional<Verdict> {
        const auto target = fx->takePasteTarget();
        if (!target)
            return std::nullopt;
        const auto accepts = fx->acceptsText(target->element, target->role);
        if (!accepts)
            return Verdict::unclear;
        return *accepts ? Verdict::textTarget : Verdict::notTextTarget;
    };
    access.frontmostApplication = [fx]() -> std::optional<TargetApplication> {
        if (const auto front = fx->workspace().frontmostApplication())
            return TargetApplication{front->pid};
        return std::nullopt;
    };
    access.isTerminated = [fx](const TargetApplication& target) {
        const auto app = fx->workspace().runningApplication(target.pid);
        return !app || fx->workspace().isTerminated(*app);
    };
    access.frontmostOtherApplication = [fx]() -> std::optional<TargetApplication> {
        Workspace& workspace = fx->workspace();
        const auto front = workspace.frontmostApplication();
        if (!front || front->pid == workspace.ownPid() || workspace.isTerminated(*front))
            return std::nullopt;
        return TargetApplication{front->pid};
    };
    return access;
}

} // namespace zv::detail_ApplicationPaste

namespace zv {

void Application::startPaste() {
    keySynth_ = std::make_shared<KeySynth>(platform_.keyEvents, platform_.keyboardLayout);
    pasteboardSync_ = std::make_shared<PasteboardSync>(keySynth_);
    textInserter_ =
        TextInserter::create(platform_.pasteboard, pasteboardSync_, AppInfo::current().bundleIdentifier);
    textInserter_->markup = {&InlineMarkupConverter::plainText, &InlineMarkupConverter::html};
    if (fields_)
        textInserter_->fieldAccess =
            detail_ApplicationPaste::fieldAccess(fields_.get(), platform_.inputState);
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
        request.targetCheck = std::move(stillValid);
        request.telemetry = false;
        followNextPaste(*inserter, {.notFetched = [lost](std::optional<TargetApplication>) {
            if (lost)
                lost();
        }});
        return inserter->insert(std::move(request));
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
