#include "app/Application.h"

#include "fields/FieldAnchor.h"
#include "fields/FieldTextAccessor.h"
#include "fields/FrontmostContext.h"
#include "fields/Interruption.h"
#include "fields/StartField.h"

namespace zv {

// The field layer over other applications: one accessor on the platform's accessibility,
// workspace and input facilities, the user-input counters the key-event tap feeds, and the
// registry of programs whose interface was switched on, switched off again at stop. An anchored
// field reads through the accessor, so it is released first.
void Application::startFields() {
    fields_ = std::make_unique<FieldTextAccessor>(platform_.accessibility, platform_.workspace,
                                                  platform_.inputState);
    accessibilityWaker_ = std::make_shared<AccessibilityWaker>(*fields_);
    AccessibilityWaker* waker = accessibilityWaker_.get();
    QObject::connect(
        fields_.get(), &FieldTextAccessor::accessibilityWakeRequested, fields_.get(),
        [waker](const RunningApplication& app) { waker->request(app); }, Qt::DirectConnection);
    FieldTextAccessor::setShared(fields_.get());
    // The first accessibility call opens the connection to the accessibility bus (an address asked
    // of the session bus, then a handshake): made once at start on the queue of the start's field
    // context read, that read of the first dictation stays within its budget.
    fields_->snapshotQueue()->post([ax = platform_.accessibility] {
        if (ax)
            ax->isProcessTrusted();
    });
    // The dictation pipeline asks it for the writing context and runs its prewarm and restore.
    frontmostContext_ = std::make_unique<FrontmostContextReader>(*fields_);
    started(QStringLiteral("field access"), [this] {
        fieldAnchor_.reset();
        FieldTextAccessor::setShared(nullptr);
        accessibilityWaker_->restoreAll();
        frontmostContext_.reset();
        QObject::disconnect(fields_.get(), &FieldTextAccessor::accessibilityWakeRequested, nullptr, nullptr);
        accessibilityWaker_.reset();
        fields_.reset();
    });

    userInput_ = std::make_unique<UserInputObserver>(platform_.inputState);
    UserInputObserver::setShared(userInput_.get());
    started(QStringLiteral("user input counters"), [this] {
        UserInputObserver::setShared(nullptr);
        userInput_.reset();
    });
}

} // namespace zv
