#pragma once
// The edit commands as a dictation carries them out, and the ledger of the app's own inserts.

#include "editing/EditOverrideRule.h"
#include "editing/FieldCapability.h"
#include "models/EditCommand.h"
#include "platform/accessibility/Accessibility.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

namespace zv {

struct DictationRunRecord;

// The app's own most recent insert, unless the user typed or clicked since.
struct OwnInsert {
    QString text;
    std::optional<AXElement> element;
    std::optional<std::int64_t> pid;
};

// What an edit command did to the field (the executor's answer).
struct LiveCommandOutcome {
    enum class Kind { done, refused, fieldUnclear };
    Kind kind = Kind::done;
    QString title;
    std::optional<QString> detail;
};

// Where an edit command of the current run acts: the edit path key of the target, its forced
// selection path and the field's capability (classified at most once per run).
struct EditCommandContext {
    std::optional<QString> pathKey;
    std::optional<SelectionPathOverride> mode;
    std::optional<FieldCapability> capability;
};

// Why a voice edit command could not be carried out; kind 0 refused, 1 field unclear, any other
// kind is no refusal.
struct CommandRefusal {
    QString title;
    std::optional<QString> detail;
    int kind = 0;
};

// The edit command executor and its ledger of the app's own inserts.
class EditingSeam {
public:
    virtual ~EditingSeam() = default;
    // Whether live commands and held commands can be carried out at all.
    virtual bool runsLiveCommands() const = 0;
    virtual bool runsHeldCommands() const = 0;
    // The outcome of a live command.
    using LiveDone = std::function<void(LiveCommandOutcome)>;
    // The refusal of a held command (none: done).
    using HeldAnswer = std::function<void(std::optional<CommandRefusal>)>;

    // Carries out a live command; `done` gets the outcome, at once or later.
    virtual void runLive(const EditCommandRequest& request, const EditCommandContext& context,
                         LiveDone done) = 0;
    // Carries out a held command of the run where `context` says and answers its refusal.
    virtual void runHeld(EditCommandAction action, const QStringList& arguments,
                         const DictationRunRecord& run, const EditCommandContext& context,
                         HeldAnswer answer) = 0;
    virtual void clearInsertStack() = 0;
    virtual std::optional<OwnInsert> lastOwnInsert() const = 0;
    virtual void recordOwnInsert(const QString& text) = 0;
    virtual void clearOwnInsertStack() = 0;
};

} // namespace zv
