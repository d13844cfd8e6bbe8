#include "editing/EditCommandExecutor.h"

#include "diagnostics/ZVDiag.h"
#include "editing/EditCommandSupport.h"
#include "fields/FieldTextAccessor.h"
#include "paste/KeySynth.h"
#include "paste/PasteboardSync.h"

namespace zv::detail_EditCommandExecutor {

// The commands that never take the marker path and do not consult the capability.
inline bool isKeyOnly(EditCommandAction a) {
    using A = EditCommandAction;
    return a == A::undo || a == A::goToParagraphEnd || a == A::goToParagraphStart || a == A::goToLineEnd ||
           a == A::goToLineStart || a == A::addToDictionary;
}

} // namespace zv::detail_EditCommandExecutor

namespace zv {

EditCommandExecutor::EditCommandExecutor(FieldTextAccessor& fields, std::shared_ptr<KeySynth> keys,
                                         std::shared_ptr<PasteboardSync> pasteboard, EditPathCache* pathCache,
                                         const DictationShortcutKeys& shortcuts)
    : fx_(fields), keys_(std::move(keys)), pasteboard_(std::move(pasteboard)), pathCache_(pathCache),
      shortcuts_(shortcuts) {}

EditCommandExecutor::~EditCommandExecutor() {
    *alive_ = false;
}

bool EditCommandExecutor::permitWrite() {
    if (guard_.liveBlocked)
        return false;
    if (guard_.liveMutationGuard && !guard_.liveMutationGuard->holds()) {
        guard_.liveBlocked = true;
        return false;
    }
    guard_.liveWriteTried = true;
    return true;
}

void EditCommandExecutor::run(EditCommandAction action, QStringList arguments, std::optional<QString> pathKey,
                              std::optional<SelectionPathOverride> mode,
                              std::optional<FieldCapability> capability, std::function<void(Outcome)> done) {
    struct Runner {
        static Task<> go(EditCommandExecutor* self, EditCommandAction action, QStringList arguments,
                         std::optional<QString> pathKey, std::optional<SelectionPathOverride> mode,
                         std::optional<FieldCapability> capability, std::function<void(Outcome)> done) {
            Outcome outcome = co_await self->execute(action, std::move(arguments), std::move(pathKey), mode,
                                                     std::move(capability));
            if (done)
                done(std::move(outcome));
        }
    };
    scope_.start(Runner::go(this, action, std::move(arguments), std::move(pathKey), mode,
                            std::move(capability), std::move(done)));
}

Task<EditCommandExecutor::Outcome> EditCommandExecutor::execute(EditCommandAction action,
                                                                QStringList arguments,
                                                                std::optional<QString> pathKey,
                                                                std::optional<SelectionPathOverride> mode,
                                                                std::optional<FieldCapability> capability) {
    guard_ = LiveWriteGuard{false, false, liveMutationGuard};
    checkClicks();
    Outcome outcome =
        co_await dispatch(action, std::move(arguments), std::move(pathKey), mode, std::move(capability));
    const auto mutated = [this] {
        Q_EMIT ownFieldMutation();
        insertStack_.clear();
    };
    if (guard_.liveBlocked) {
        if (std::holds_alternative<FailedFieldUnclear>(outcome)) {
            mutated();
            co_return outcome;
        }
        if (!guard_.liveWriteTried)
            co_return Refused{
                QCoreApplication::translate("EditCommandExecutor", "Befehl nicht ausgeführt"),
                liveMutationGuardIsAnchor
                    ? QCoreApplication::translate("EditCommandExecutor",
                                                  "Befehle wirken nur im verankerten Feld.")
                    : QCoreApplication::translate("EditCommandExecutor", "Die Seite hat gewechselt.")};
        mutated();
        co_return editsupport::unclear();
    }
    if (std::holds_alternative<Refused>(outcome))
        co_return outcome;
    if (std::holds_alternative<FailedFieldUnclear>(outcome)) {
        mutated();
        co_return outcome;
    }
    if (action == EditCommandAction::addToDictionary)
        co_return outcome;
    Q_EMIT ownFieldMutation();
    if (action != EditCommandAction::scratchThat)
        insertStack_.clear();
    co_return outcome;
}

Task<EditCommandExecutor::Outcome> EditCommandExecutor::dispatch(EditCommandAction action,
                                                                 QStringList arguments,
                                                                 std::optional<QString> pathKey,
                                                                 std::optional<SelectionPathOverride> mode,
                                                                 std::optional<FieldCapability> capability) {
    const bool keyOnly = detail_EditCommandExecutor::isKeyOnly(action);
    if (capability && !keyOnly) {
        // A field without a readable value can only be edited through markers; the marker path
        // refuses when those cannot be read either, and its writes re-check the capability.
        const bool markers =
            capability->isMarkerEditor() ||
            (capability->isNoneOrUndetermined() && capability->element && !fx_.value(*capability->element));
        if (markers)
            co_return co_await performOnMarkers(action, std::move(arguments), mode, *capability);
    }
    commandTargetOverride_ = capability ? capability->element : std::nullopt;
    activeCapability_ = capability;
    Outcome outcome = co_await rangeAction(action, std::move(arguments), std::move(pathKey), mode);
    commandTargetOverride_.reset();
    co_return outcome;
}

Task<EditCommandExecutor::Outcome>
EditCommandExecutor::rangeAction(EditCommandAction action, QStringList arguments,
                                 std::optional<QString> pathKey, std::optional<SelectionPathOverride> mode) {
    using A = EditCommandAction;
    switch (action) {
    case A::undo:
        co_return undo();
    case A::goToParagraphEnd:
    case A::goToParagraphStart:
    case A::goToLineEnd:
    case A::goToLineStart:
        co_return chord(action);
    case A::addToDictionary:
        co_return Done{};
    case A::scratchThat:
        co_return co_await scratchLastInsert();
    case A::selectLastInsert:
        co_return co_await selectLastInsertCommand();
    case A::deleteSelection:
        co_return co_await deleteSelectionRange();
    case A::allCapsSelection:
    case A::lowercaseSelection:
    case A::capitalizeSelection:
        co_return co_await caseChangeRange(action);
    case A::selectPhrase:
    case A::insertBeforePhrase:
    case A::insertAfterPhrase:
        co_return co_await phraseCommand(action, std::move(arguments), std::move(pathKey), mode);
    }
    co_return editsupport::generic();
}

std::optional<AXElement> EditCommandExecutor::targetElement() {
    if (commandTargetOverride_)
        return commandTargetOverride_;
    return fx_.focusedElement();
}

bool EditCommandExecutor::capabilityStillCurrent() {
    return !activeCapability_ || activeCapability_->isStillCurrent(fx_);
}

// ---- keys ----

bool EditCommandExecutor::press(KeyCode key, ChordModifier modifier, int count) {
    return keys_ && keys_->postKeyChord(key, modifier, count);
}

EditCommandExecutor::Outcome EditCommandExecutor::chord(EditCommandAction action) {
    using A = EditCommandAction;
    if (!permitWrite())
        return editsupport::generic();
    switch (action) {
    case A::goToParagraphEnd:
        press(keys::DownArrow, ChordModifier::Option, 1);
        break;
    case A::goToParagraphStart:
        press(keys::UpArrow, ChordModifier::Option, 1);
        break;
    case A::goToLineEnd:
        press(keys::RightArrow, ChordModifier::Command, 1);
        break;
    default:
        press(keys::LeftArrow, ChordModifier::Command, 1);
        break;
    }
    return Done{};
}

EditCommandExecutor::Outcome EditCommandExecutor::undo() {
    if (undoBlockedByBackgroundWrite())
        return Refused{
            QCoreApplication::translate("EditCommandExecutor", "„Rückgängig“ wirkt hier nicht"),
            QCoreApplication::translate("EditCommandExecutor",
                                        "Der Text kam im Hintergrund ins Feld, „Streich das“ entfernt ihn.")};
    if (!permitWrite())
        return editsupport::generic();
    // The key that types "z" in the current layout, wherever it sits.
    const KeyCode z = keys_ ? keys_->keyCodeForCharacter(QStringLiteral("z")).value_or(keys::Z) : keys::Z;
    if (pasteboard_)
        pasteboard_->postCommandChord(z);
    return Done{};
}

Task<EditCommandExecutor::Outcome> EditCommandExecutor::moveByKeys(EditCommandAction action,
                                                                   std::int64_t location, std::int64_t length,
                                                                   QString expected, QString value,
                                                                   AXElement element) {
    using editsupport::tr;
    const Refused cursorRefusal{
        QCoreApplication::translate("EditCommandExecutor", "Cursor ließ sich nicht setzen"), std::nullopt};
    const Refused selectRefusal{
        QCoreApplication::translate("EditCommandExecutor", "Markieren hier nicht möglich"), std::nullopt};
    const auto range = fx_.selectedRange(element);
    if (!range)
        co_return editsupport::generic();
    std::int64_t caret = range->location;
    if (range->length > 0) {
        if (!permitWrite())
            co_return cursorRefusal;
        press(keys::RightArrow, ChordModifier::None, 1);
        std::optional<AXRange> collapsed;
        std::function<bool()> check = [&] {
            collapsed = fx_.selectedRange(element);
            return collapsed && collapsed->length == 0;
        };
        const bool seen = co_await editsupport::pollFor(check, std::chrono::milliseconds(303),
                                                        std::chrono::milliseconds(5));
        if (!seen)
            co_return cursorRefusal;
        caret = collapsed->location;
    }
    const bool select = action == EditCommandAction::selectPhrase;
    const std::int64_t target =
        action == EditCommandAction::insertBeforePhrase ? location : location + length;
    const auto steps = characterCount(value, caret, target);
    const auto selection = select ? characterCount(value, location, target) : std::optional<std::int64_t>(0);
    if (!steps || !selection)
        co_return cursorRefusal;
    if (*steps + *selection > kSynthesisStepCap)
        co_return Refused{QCoreApplication::translate("EditCommandExecutor", "Stelle zu weit vom Cursor"),
                          std::nullopt};
    if (*steps >= 1) {
        if (!permitWrite())
            co_return cursorRefusal;
        press(target >= caret ? keys::RightArrow : keys::LeftArrow, ChordModifier::None, int(*steps));
    }
    if (*selection == 0) {
        std::function<bool()> atTarget = [&] { return fx_.selectedRange(element) == AXRange{target, 0}; };
        const bool seen = co_await editsupport::pollFor(atTarget, editsupport::settleTime(int(*steps)),
                                                        std::chrono::milliseconds(5));
        if (seen)
            co_return Done{};
        co_return cursorRefusal;
    }
    if (!permitWrite())
        co_return selectRefusal;
    press(keys::LeftArrow, ChordModifier::Shift, int(*selection));
    std::function<bool()> selected = [&] { return selectedText(fx_, element) == expected; };
    const bool seen = co_await editsupport::pollFor(
        selected, editsupport::settleTime(int(*steps + *selection)), std::chrono::milliseconds(5));
    if (seen)
        co_return Done{};
    if (permitWrite())
        press(keys::RightArrow, ChordModifier::None, 1);
    co_return selectRefusal;
}

// ---- the insert memory and the user's activity ----

std::uint64_t EditCommandExecutor::keySignature(KeyCode code, EventFlags flags) {
    return std::uint64_t(code) | ((flags & 0xFFFF0000ULL) << 16);
}

bool EditCommandExecutor::isEditingKey(KeyCode code, EventFlags flags) {
    if (flags & eventflags::Command)
        return code == keys::Z || code == keys::X || code == keys::V || code == keys::Delete ||
               code == keys::ForwardDelete;
    switch (code) {
    case keys::Escape:
    case keys::Home:
    case keys::PageUp:
    case keys::End:
    case keys::PageDown:
    case keys::LeftArrow:
    case keys::RightArrow:
    case keys::DownArrow:
    case keys::UpArrow:
    case keys::F1:
    case keys::F2:
    case keys::F3:
    case keys::F4:
    case keys::F5:
    case keys::F6:
    case keys::F7:
    case keys::F8:
    case keys::F9:
    case keys::F10:
    case keys::F11:
    case keys::F12:
        return false;
    default:
        return true;
    }
}

bool EditCommandExecutor::isPlainReturn(KeyCode code, EventFlags flags) {
    return (code == keys::Return || code == keys::KeypadEnter) &&
           !(flags & (eventflags::Shift | eventflags::Option));
}

void EditCommandExecutor::installMonitorIfNeeded() {
    if (!clicksSeen_)
        clicksSeen_ = fx_.inputState().mouseDownCount();
    if (activityMonitor_ || !keys_ || !keys_->events())
        return;
    // The user's own keys, while the executor lives.
    class Activity final : public KeyEventSink {
    public:
        Activity(EditCommandExecutor& executor, std::weak_ptr<bool> alive)
            : executor_(executor), alive_(std::move(alive)) {}
        void keyEvent(const RawKeyEvent& event) override {
            const auto living = alive_.lock();
            if (!living || !*living)
                return;
            executor_.handleUserEvent(event);
        }

    private:
        EditCommandExecutor& executor_;
        std::weak_ptr<bool> alive_;
    };
    activitySink_ = std::make_unique<Activity>(*this, alive_);
    activityMonitor_ = keys_->events()->addGlobalMonitor(*activitySink_);
}

void EditCommandExecutor::handleUserEvent(const RawKeyEvent& event) {
    // Only what this program injected itself is ours; a marker alone proves nothing.
    if (isOwnEvent(event) || !event.down)
        return;
    checkClicks();
    if (shortcuts_.dictationShortcutSignatures().contains(keySignature(event.code, event.flags)))
        return;
    const bool plainReturn = isPlainReturn(event.code, event.flags);
    if (plainReturn && !userActivitySinceLastInsert_) {
        DiagFields fields;
        if (lastOwnInsertAt_) {
            const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(
                Scheduler::current().uptime() - *lastOwnInsertAt_);
            fields[QStringLiteral("since_insert_ms")] = QString::number(since.count());
        }
        if (keys_)
            for (const auto& [key, value] : keys_->eventSourceFields(event))
                fields[key] = value;
        ZVDiag::shared().log(DiagCategory::insert, QStringLiteral("return_key"), fields);
    }
    noteUserActivity(isEditingKey(event.code, event.flags), plainReturn);
}

void EditCommandExecutor::noteUserActivity(bool editingKey, bool plainReturn) {
    Q_EMIT userActivity(editingKey, plainReturn);
    userActivitySinceLastInsert_ = true;
    for (auto& record : insertStack_)
        record.commandElementIsWebArea = false;
}

// Clicks are counted by the input devices' state: a change since the last look is a click of the
// user's (this program never clicks).
void EditCommandExecutor::checkClicks() {
    if (!clicksSeen_)
        return;
    const std::uint32_t now = fx_.inputState().mouseDownCount();
    if (now == *clicksSeen_)
        return;
    clicksSeen_ = now;
    noteUserActivity(false, false);
}

void EditCommandExecutor::appendRecord(InsertRecord record) {
    insertStack_.push_back(std::move(record));
    while (insertStack_.size() > std::size_t(kScratchDepth))
        insertStack_.erase(insertStack_.begin());
    userActivitySinceLastInsert_ = false;
    lastOwnInsertAt_ = Scheduler::current().uptime();
}

void EditCommandExecutor::recordOwnInsert(const QString& text) {
    if (text.isEmpty())
        return;
    checkClicks();
    installMonitorIfNeeded();
    InsertRecord record;
    record.text = text;
    // The paste that just went out checked the focus a moment ago: its read tells where the text
    // went.
    std::optional<bool> webArea;
    if (auto pasted = fx_.takeCheckedPasteTarget()) {
        record.element = pasted->focus;
        record.commandElement = pasted->element;
        webArea = pasted->role == QStringLiteral("AXWebArea");
    } else {
        record.element = fx_.focusedElement();
        if (record.element)
            record.commandElement = fx_.resolveWebAreaFocus(*record.element);
    }
    const auto front = fx_.workspace().frontmostApplication();
    if (front)
        record.frontmostPID = front->pid;
    if (lastAnchorWrite && front && front->pid == lastAnchorWrite->pid &&
        record.commandElement == lastAnchorWrite->element)
        lastAnchorWrite.reset();
    record.commandElementIsWebArea =
        record.commandElement &&
        (webArea ? *webArea : FieldCapability::isWebAreaRole(fx_, *record.commandElement));
    appendRecord(std::move(record));
}

void EditCommandExecutor::recordAnchorInsert(const QString& text, const AXElement& element, std::int64_t pid,
                                             WebWritePath path) {
    if (text.isEmpty())
        return;
    checkClicks();
    installMonitorIfNeeded();
    appendRecord(InsertRecord{text, element, element, false, pid});
    lastAnchorWrite = AnchorWrite{element, pid, path};
}

void EditCommandExecutor::amendLastInsert(const QString& text, std::optional<WebWritePath> path) {
    if (text.isEmpty() || insertStack_.empty())
        return;
    checkClicks();
    InsertRecord& newest = insertStack_.back();
    newest.text = text;
    userActivitySinceLastInsert_ = false;
    lastOwnInsertAt_ = Scheduler::current().uptime();
    if (path && newest.commandElement && newest.frontmostPID)
        lastAnchorWrite = AnchorWrite{*newest.commandElement, *newest.frontmostPID, *path};
}

std::optional<EditCommandExecutor::LastInsert> EditCommandExecutor::lastOwnInsert() {
    checkClicks();
    if (userActivitySinceLastInsert_ || insertStack_.empty())
        return std::nullopt;
    const InsertRecord& newest = insertStack_.back();
    return LastInsert{newest.text, newest.element, newest.frontmostPID};
}

bool EditCommandExecutor::recordMatchesTarget(int index, const AXElement& element) {
    checkClicks();
    if (index < 0 || std::size_t(index) >= insertStack_.size())
        return false;
    InsertRecord& record = insertStack_[std::size_t(index)];
    if (!record.commandElement)
        return false;
    if (*record.commandElement == element)
        return true;
    if (!record.commandElementIsWebArea || userActivitySinceLastInsert_ || !record.frontmostPID)
        return false;
    const auto front = fx_.workspace().frontmostApplication();
    if (!front || front->pid != *record.frontmostPID)
        return false;
    // The page showed only its web area at the insert; the inner field it shows now is the same place.
    const AXElement inner = fx_.resolveWebAreaFocus(*record.commandElement);
    if (inner == *record.commandElement || inner != element)
        return false;
    record.commandElement = inner;
    record.commandElementIsWebArea = false;
    return true;
}

bool EditCommandExecutor::undoBlockedByBackgroundWrite() {
    if (!lastAnchorWrite || lastAnchorWrite->path != WebWritePath::setRangeText)
        return false;
    const auto front = fx_.workspace().frontmostApplication();
    if (!front || front->pid != lastAnchorWrite->pid)
        return false;
    std::optional<AXElement> element;
    if (activeCapability_ && activeCapability_->element)
        element = activeCapability_->element;
    else if (commandTargetOverride_)
        element = fx_.resolveWebAreaFocus(*commandTargetOverride_);
    else if (const auto focused = fx_.focusedElement())
        element = fx_.resolveWebAreaFocus(*focused);
    if (!element)
        return true;
    return FieldCapability::isWebAreaRole(fx_, *element) || *element == lastAnchorWrite->element;
}

} // namespace zv
