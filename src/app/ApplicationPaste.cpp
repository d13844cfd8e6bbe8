#include "app/Application.h"

#include "foundation/AppInfo.h"
#include "paste/KeySynth.h"
#include "paste/PasteboardSync.h"
#include "paste/TextInserter.h"
#include "paste/TextModuleStarter.h"
#include "stores/SettingsStore.h"

namespace zv {

void Application::startPaste() {
    keySynth_ = std::make_shared<KeySynth>(platform_.keyEvents, platform_.keyboardLayout);
    pasteboardSync_ = std::make_shared<PasteboardSync>(keySynth_);
    textInserter_ =
        TextInserter::create(platform_.pasteboard, pasteboardSync_, AppInfo::current().bundleIdentifier);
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
        request.onNotFetched = [lost](std::optional<TargetApplication>) {
            if (lost)
                lost();
        };
        return inserter->insert(std::move(request));
    };
    started(QStringLiteral("text module starter"), [this] {
        textModuleStarter_->cancel();
        textModuleStarter_.reset();
    });
}

} // namespace zv
