#include "assistant/SelectionCapture.h"

#include "assistant/Log.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "paste/PasteboardSync.h"
#include "platform/events/KeyCodes.h"
#include "platform/pasteboard/Pasteboard.h"

namespace zv {

namespace detail_SelectionCapture {
const QString kFocusedApplication = QStringLiteral("AXFocusedApplication");
const QString kFocusedUIElement = QStringLiteral("AXFocusedUIElement");
const QString kSelectedText = QStringLiteral("AXSelectedText");
const QString kNumberOfCharacters = QStringLiteral("AXNumberOfCharacters");

std::optional<QString> trimmedOrNone(const std::optional<QString>& text) {
    if (!text)
        return std::nullopt;
    QString t = text->trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}
} // namespace detail_SelectionCapture

struct CopyRun {
    PasteboardSync::Snapshot snapshot;
    qint64 changeCount = 0;
    int polls = 0;
    bool late = false; // the caller has its answer; only a late copy is still undone
    SelectionCapture::Done done;
    Cancellable timer;
};

SelectionCapture::SelectionCapture(FieldTextAccessor& fields, std::shared_ptr<Pasteboard> pasteboard,
                                   std::shared_ptr<PasteboardSync> sync)
    : fields_(fields), pasteboard_(std::move(pasteboard)), sync_(std::move(sync)) {}

SelectionCapture::~SelectionCapture() {
    *alive_ = false;
}

SelectionCapture::AXSelection SelectionCapture::readAXSelection() {
    using namespace detail_SelectionCapture;
    Accessibility& ax = fields_.ax();
    if (!ax.isProcessTrusted())
        return {};
    const auto app = fields_.elementAttribute(ax.systemWide(), kFocusedApplication);
    if (!app)
        return {};
    const auto focused = fields_.elementAttribute(*app, kFocusedUIElement);
    if (!focused)
        return {};
    const auto selected = fields_.stringAttribute(*focused, kSelectedText);
    if (!selected)
        return {};
    const QString trimmed = selected->trimmed();
    if (trimmed.isEmpty())
        return {AXSelection::Kind::emptySelection, {}, focused};
    return {AXSelection::Kind::text, trimmed, std::nullopt};
}

bool SelectionCapture::elementHasText(const AXElement& element) {
    using namespace detail_SelectionCapture;
    if (const auto count = fields_.integerAttribute(element, kNumberOfCharacters))
        return *count > 0;
    const auto value = fields_.value(element);
    return value && !value->isEmpty();
}

SelectionCapture::Answer SelectionCapture::selectedTextWithoutCopy() {
    const AXSelection selection = readAXSelection();
    switch (selection.kind) {
    case AXSelection::Kind::text:
        return {selection.text, false};
    case AXSelection::Kind::emptySelection:
        if (selection.element && elementHasText(*selection.element))
            return {};
        return {std::nullopt, true};
    case AXSelection::Kind::unavailable:
        break;
    }
    const auto focused = fields_.focusedElement();
    if (focused && fields_.isWebContent(*focused) && !fields_.isSecureElement(*focused) &&
        fields_.isValueSettable(*focused) == true) {
        if (const auto marker = fields_.markerSelection(*focused)) {
            if (marker->end - marker->start < 1)
                return {};
            if (marker->text)
                return {detail_SelectionCapture::trimmedOrNone(marker->text), false};
        }
    }
    return {std::nullopt, true};
}

void SelectionCapture::selectedText(Done done) {
    Answer answer = selectedTextWithoutCopy();
    if (!answer.needsCopy)
        return done(std::move(answer.text));
    copySelection(std::move(done));
}

void SelectionCapture::copySelection(Done done) {
    if (!fields_.ax().isProcessTrusted() || !pasteboard_ || !sync_)
        return done(std::nullopt);
    // A password field is never copied from.
    const auto focused = fields_.focusedElement();
    if (fields_.isSecureFieldFocused() ||
        (focused && fields_.isSecureElement(fields_.resolveWebAreaFocus(*focused))))
        return done(std::nullopt);
    // Nothing is copied while a paste is not finished.
    if (!sync_->mayUsePasteboard())
        return done(std::nullopt);
    if (!sync_->settlePendingRestore(pasteboard_))
        return done(std::nullopt);
    auto [snapshot, changeCount] = sync_->snapshot(*pasteboard_);
    if (!snapshot || pasteboard_->changeCount() != changeCount)
        return done(std::nullopt);
    auto run = std::make_shared<CopyRun>();
    run->snapshot = std::move(*snapshot);
    run->changeCount = changeCount;
    run->done = std::move(done);
    sync_->postCommandChord(keys::C);
    poll(run);
}

void SelectionCapture::poll(std::shared_ptr<CopyRun> run) {
    if (pasteboard_->changeCount() != run->changeCount) {
        const auto text = detail_SelectionCapture::trimmedOrNone(pasteboard_->string());
        sync_->restore(run->snapshot, pasteboard_);
        if (run->late) {
            qCInfo(lcAssistant) << "Späte Kopie der Auswahl rückgängig gemacht";
            return;
        }
        return run->done(text);
    }
    ++run->polls;
    if (!run->late && run->polls > kCopyPolls) {
        // The application may still copy after we stopped waiting; its copy must not stay on
        // the user's pasteboard, so a change within the watch is undone as well.
        run->late = true;
        run->polls = 0;
        run->done(std::nullopt);
    }
    if (run->late && run->polls > int(kLateCopyWatch / kCopyPoll))
        return;
    std::weak_ptr<bool> alive = alive_;
    run->timer = Scheduler::current().after(MainQueue::instance(), kCopyPoll, [this, alive, run] {
        if (alive.lock())
            poll(run);
    });
}

} // namespace zv
