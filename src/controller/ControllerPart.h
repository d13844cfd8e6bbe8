#pragma once
// The base of the dictation pipeline's parts: each is built by the controller with the context it
// reads (stores, collaborators, seams, the pipeline's status), the pipeline's runs it shares, and references
// to the siblings it calls; it keeps its own state private. A part reads the current run's properties and the
// switches and counters that outlive a run; the few that own some of them build the writer for those in their
// constructor. Tests arrange a part's state through test::stateOf(part).

#include "controller/ControllerContext.h"
#include "controller/DictationRun.h"

#include "foundation/StateOf.h"

#include <QObject>

namespace zv {

class ControllerPart : public QObject {
public:
    ControllerPart(const ControllerContext& context, DictationRuns& runs) : context_(context), runs_(runs) {}
    ControllerPart(const ControllerPart&) = delete;
    ControllerPart& operator=(const ControllerPart&) = delete;

protected:
    const ControllerContext& context() const { return context_; }
    const ControllerSeams& seams() const { return context_.seams(); }
    // What the stages ask of the pipeline as a whole.
    const PipelineStatus& status() const { return context_.status(); }
    // The stores and collaborators; the common ones by name.
    const PipelineCollaborators& collaborators() const { return context_.collaborators(); }
    DictationSession& session() const { return context_.session(); }
    SettingsStore& settings() const { return context_.settings(); }
    SessionStore& store() const { return context_.store(); }
    HistoryStore& history() const { return context_.history(); }
    AccountStore& account() const { return context_.account(); }
    FieldTextAccessor& fields() const { return context_.fields(); }
    TextInserter& inserter() const { return context_.inserter(); }
    UserDefaults& defaults() const { return context_.defaults(); }
    GlobalHotkeyMonitor& hotkey() const { return context_.hotkey(); }
    EditCommandExecutor& editExecutor() const { return context_.editExecutor(); }
    // The switches and counters of the pipeline's life, and the current run (the last one between
    // dictations), read afresh at each call.
    const DictationRuns& runs() const { return runs_; }
    const DictationRun& current() const { return runs_.current(); }
    const DictationRunRecord& run() const { return runs_.current().record(); }

private:
    const ControllerContext& context_;
    DictationRuns& runs_;
};

} // namespace zv
