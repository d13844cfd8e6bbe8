#pragma once
// Carries out one recognised voice edit command on the focused text field of another application
// and answers what the user is told. Three ways to act: accessibility ranges, text markers inside a
// short edit session, and synthesised keys; every write first asks the write permission of the
// current dictation. Also remembers what the program itself inserted last (so "scratch that" knows
// what to remove) and watches the user's own typing and clicking, after which that memory is no
// longer taken as a description of the text before the caret.
//
// Main thread only. A command waits for the field between its steps (bounded, on the scheduler's
// clock); the rest of the program keeps running meanwhile.

#include "editing/DictationShortcutKeys.h"
#include "editing/EditOverrideRule.h"
#include "editing/FieldCapability.h"
#include "fields/TextReplacement.h"
#include "fields/WebFieldTypes.h"
#include "foundation/Task.h"
#include "models/EditCommand.h"
#include "platform/events/KeyEvents.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace zv {

class EditPathCache;
class FieldTextAccessor;
class KeySynth;
class PasteboardSync;

class EditCommandExecutor : public QObject {
    Q_OBJECT
public:
    // Nothing was written; both texts are shown.
    struct Refused {
        QString title;
        std::optional<QString> detail;
        bool operator==(const Refused&) const = default;
    };
    // Something was sent and its effect is unknown.
    struct FailedFieldUnclear {
        QString title;
        std::optional<QString> detail;
        bool operator==(const FailedFieldUnclear&) const = default;
    };
    struct Done {
        bool operator==(const Done&) const = default;
    };
    using Outcome = std::variant<Refused, FailedFieldUnclear, Done>;

    struct InsertRecord {
        QString text;
        std::optional<AXElement> element;        // focused right after the insert
        std::optional<AXElement> commandElement; // after web-area resolution
        bool commandElementIsWebArea = false;    // the page had not exposed its inner field yet
        std::optional<std::int64_t> frontmostPID;
        bool operator==(const InsertRecord&) const = default;
    };
    struct AnchorWrite {
        AXElement element;
        std::int64_t pid = 0;
        WebWritePath path = WebWritePath::execCommand;
        bool operator==(const AnchorWrite&) const = default;
    };
    struct LastInsert {
        QString text;
        std::optional<AXElement> element;
        std::optional<std::int64_t> frontmostPID;
        bool operator==(const LastInsert&) const = default;
    };

    static constexpr int kScratchDepth = 10;
    static constexpr int kSynthesisStepCap = 400;

    // `shortcuts` names the dictation's own key combinations and outlives the executor.
    EditCommandExecutor(FieldTextAccessor& fields, std::shared_ptr<KeySynth> keys,
                        std::shared_ptr<PasteboardSync> pasteboard, EditPathCache* pathCache,
                        const DictationShortcutKeys& shortcuts);
    ~EditCommandExecutor();
    EditCommandExecutor(const EditCommandExecutor&) = delete;
    EditCommandExecutor& operator=(const EditCommandExecutor&) = delete;

    // One command. `arguments` are the candidate forms of a spoken phrase (the first is named in
    // notices); `pathKey` names the target for the edit path cache; `mode` is the target's forced
    // selection path (none: automatic).
    Task<Outcome> execute(EditCommandAction action, QStringList arguments, std::optional<QString> pathKey,
                          std::optional<SelectionPathOverride> mode,
                          std::optional<FieldCapability> capability);
    // The same, run by the executor itself; `done` gets the outcome on the main thread.
    void run(EditCommandAction action, QStringList arguments, std::optional<QString> pathKey,
             std::optional<SelectionPathOverride> mode, std::optional<FieldCapability> capability,
             std::function<void(Outcome)> done);

    // ---- the insert memory ----
    void recordOwnInsert(const QString& text);
    void recordAnchorInsert(const QString& text, const AXElement& element, std::int64_t pid,
                            WebWritePath path);
    void amendLastInsert(const QString& text, std::optional<WebWritePath> path = std::nullopt);
    // None once the user acted after the insert, or with nothing recorded.
    std::optional<LastInsert> lastOwnInsert();
    bool recordMatchesTarget(int index, const AXElement& element);
    bool undoBlockedByBackgroundWrite();
    void clearInsertStack() { insertStack_.clear(); }
    const std::vector<InsertRecord>& insertStack() const { return insertStack_; }
    bool userActivitySinceLastInsert() const { return userActivitySinceLastInsert_; }
    std::optional<AnchorWrite> lastAnchorWrite;

    // Key code in bits 0–15, the modifier flags (masked with 0xFFFF0000) from bit 32 on.
    static std::uint64_t keySignature(KeyCode code, EventFlags flags);
    static bool isEditingKey(KeyCode code, EventFlags flags);
    static bool isPlainReturn(KeyCode code, EventFlags flags);

    // ---- set by the dictation pipeline ----
    // Whether the field may still be written in the current dictation; unset allows.
    std::shared_ptr<const DeliveryGuard> liveMutationGuard;
    bool liveMutationGuardIsAnchor = false;
    // A new dictation starts: the last one's field (an anchor, a page) no longer binds the commands.
    void clearLiveMutationGuard() {
        liveMutationGuard = nullptr;
        liveMutationGuardIsAnchor = false;
    }

    // Asked immediately before every write a command sends; once refused, the command's later
    // writes are refused too.
    bool permitWrite();

    // ---- building blocks, public for the tests of their rules ----
    static QString transformCase(EditCommandAction action, const QString& text);
    struct WordRange {
        std::int64_t start = 0;
        std::int64_t end = 0;
        bool operator==(const WordRange&) const = default;
    };
    static std::optional<WordRange> wordRange(std::int64_t position, const QString& text);
    static bool isSpaceCharacter(char32_t c);

Q_SIGNALS:
    // The user typed or clicked (editingKey: a key that edits text; plainReturn: Return alone).
    void userActivity(bool editingKey, bool plainReturn);
    // A command of ours changed the field's text.
    void ownFieldMutation();

private:
    enum class LastInsertStatus { selected, emptyStack, unusable, otherField, changed, tooLong };
    enum class MarkerLastInsertMode { scratch, select };
    struct VerifiedSelection {
        QString value;
        std::int64_t location = 0;
        std::int64_t length = 0;
    };

    Task<Outcome> dispatch(EditCommandAction action, QStringList arguments, std::optional<QString> pathKey,
                           std::optional<SelectionPathOverride> mode,
                           std::optional<FieldCapability> capability);
    Task<Outcome> rangeAction(EditCommandAction action, QStringList arguments, std::optional<QString> pathKey,
                              std::optional<SelectionPathOverride> mode);
    std::optional<AXElement> targetElement();
    bool capabilityStillCurrent();

    // Keys.
    Outcome chord(EditCommandAction action);
    Outcome undo();
    Task<Outcome> moveByKeys(EditCommandAction action, std::int64_t location, std::int64_t length,
                             QString expected, QString value, AXElement element);
    bool press(KeyCode key, ChordModifier modifier, int count);

    // Phrases and the selection step.
    Task<Outcome> phraseCommand(EditCommandAction action, QStringList phrases, std::optional<QString> pathKey,
                                std::optional<SelectionPathOverride> mode);
    Task<bool> setSelectionChecked(std::int64_t location, std::int64_t length,
                                   std::optional<QString> expected, AXElement element);
    void collapseSelection(std::int64_t location, const AXElement& element);
    Task<bool> waitForStableSelection(AXElement element);
    Task<Outcome> markerPhrase(EditCommandAction action, QStringList phrases, FieldEditSession* session,
                               std::int64_t caret);

    // Selection edits and the marker path.
    Task<Outcome> deleteSelectionRange();
    Task<Outcome> caseChangeRange(EditCommandAction action);
    Task<Outcome> performOnMarkers(EditCommandAction action, QStringList arguments,
                                   std::optional<SelectionPathOverride> mode, FieldCapability capability);
    Task<bool> replaceMarkerRange(AXElement element, std::int64_t start, std::int64_t end, QString expected,
                                  QString replacement, QString step, FieldEditSession* session);
    std::optional<VerifiedSelection> verifiedSelection(const AXElement& element, const QString& expected);
    // After a short pause, whether a page still shows the verified selection.
    Task<bool> pageSelectionHolds(AXElement element, VerifiedSelection context, QString selected);
    // Whether the field's value becomes the expected one within the verification window.
    Task<bool> fieldComesToShow(AXElement element, QString expectedValue);

    // Last insert and the word at the caret.
    Task<LastInsertStatus> selectLastInsert();
    Task<Outcome> scratchLastInsert();
    Task<Outcome> selectLastInsertCommand();
    Task<bool> selectWordAtCaret();
    Task<Outcome> markerLastInsert(MarkerLastInsertMode mode, FieldEditSession* session);
    Task<bool> selectMarkerWord(FieldEditSession* session);

    // The user's activity.
    void installMonitorIfNeeded();
    void handleUserEvent(const RawKeyEvent& event);
    void noteUserActivity(bool editingKey, bool plainReturn);
    void checkClicks();
    void appendRecord(InsertRecord record);

    FieldTextAccessor& fx_;
    std::shared_ptr<KeySynth> keys_;
    std::shared_ptr<PasteboardSync> pasteboard_;
    EditPathCache* pathCache_;
    const DictationShortcutKeys& shortcuts_;

    bool userActivitySinceLastInsert_ = false;
    std::optional<Duration> lastOwnInsertAt_;    // uptime
    std::unique_ptr<KeyEventSink> activitySink_; // outlives the monitor below
    std::unique_ptr<KeyMonitor> activityMonitor_;
    std::optional<std::uint32_t> clicksSeen_;
    LiveWriteGuard guard_;
    std::vector<InsertRecord> insertStack_;
    std::optional<AXElement> commandTargetOverride_;
    std::optional<FieldCapability> activeCapability_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    TaskScope scope_;
};

} // namespace zv
