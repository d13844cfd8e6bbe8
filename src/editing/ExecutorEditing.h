#pragma once
// The edit commands of a dictation on the edit command executor, whose ledger of the app's own
// inserts is the one "scratch that" and "select that" read.

#include "editing/EditingSeam.h"

namespace zv {

class EditCommandExecutor;

class ExecutorEditing final : public EditingSeam {
public:
    explicit ExecutorEditing(EditCommandExecutor* executor) : executor_(executor) {}

    bool runsLiveCommands() const override { return executor_ != nullptr; }
    bool runsHeldCommands() const override { return executor_ != nullptr; }
    void runLive(const EditCommandRequest& request, const EditCommandContext& context,
                 LiveDone done) override;
    void runHeld(EditCommandAction action, const QStringList& arguments, const DictationRunRecord& run,
                 const EditCommandContext& context, HeldAnswer answer) override;
    // The ledger of the app's own inserts is the executor's: what a dictation put into a field is
    // what "scratch that" and "select that" find there.
    void clearInsertStack() override;
    std::optional<OwnInsert> lastOwnInsert() const override;
    void recordOwnInsert(const QString& text) override;
    void clearOwnInsertStack() override;

private:
    EditCommandExecutor* executor_;
};

} // namespace zv
