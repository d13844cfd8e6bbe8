#pragma once
// The base of the dictation pipeline's parts: each is built by the controller with the context it
// reads (stores, collaborators, seams), the dictation run it shares, and references to the
// siblings it calls; it keeps its own state private. A part reads the run's properties; the few
// that own some of them build the run's writer for those in their constructor. Tests arrange a
// part's state through test::stateOf(part).

#include "controller/ControllerContext.h"
#include "controller/DictationRun.h"

#include <QObject>

namespace zv::test {
// A part's private state, for tests that arrange it directly (defined by the test support).
template <class Part> auto& stateOf(Part& part);
} // namespace zv::test

namespace zv {

class ControllerPart : public QObject {
public:
    ControllerPart(const ControllerContext& context, DictationRun& current)
        : context_(context), current_(current) {}
    ControllerPart(const ControllerPart&) = delete;
    ControllerPart& operator=(const ControllerPart&) = delete;

protected:
    const ControllerContext& context() const { return context_; }
    const ControllerLinks& links() const { return context_.links(); }
    const ControllerSeams& seams() const { return context_.seams(); }
    const DictationRun& current() const { return current_; }
    const DictationRunRecord& run() const { return current_.record(); }
    std::shared_ptr<DictationSession> session() const { return context_.session(); }
    SettingsStore* settings() const { return context_.settings(); }
    SessionStore* store() const { return context_.store(); }
    HistoryStore* history() const { return context_.history(); }
    FieldTextAccessor* fields() const { return context_.fields(); }

private:
    const ControllerContext& context_;
    DictationRun& current_;
};

} // namespace zv
