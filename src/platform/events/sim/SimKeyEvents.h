#pragma once

#include "platform/events/KeyEvents.h"

#include <QHash>

#include <map>
#include <memory>
#include <vector>

namespace zv::sim {

// Key events in-process. Posted events go to a recording sink (`posted()`) and, like real posted
// events, to the global monitors. Input from the user or from other programs is scripted with
// `deliverInput`; its source fields are kept as given, so a forged marker from another process
// id stays foreign.
class SimKeyEvents final : public KeyEvents {
public:
    SimKeyEvents();
    ~SimKeyEvents() override;

    std::unique_ptr<KeyEventSource> makeSource(std::uint64_t userData) override;
    std::unique_ptr<KeyMonitor> addGlobalMonitor(Handler handler) override;
    std::unique_ptr<KeyMonitor> addLocalMonitor(Handler handler) override;
    std::optional<QString> processName(qint64 pid) const override;

    // The recording sink: every posted event, in order, with its source fields.
    const std::vector<RawKeyEvent>& posted() const;
    void clearPosted();
    // No event source can be made while set.
    void setSourcesRefused(bool refused);
    // Events for which this answers true cannot be made (their whole post is refused).
    void setEventRefused(std::function<bool(const RawKeyEvent&)> refused);
    // Input that did not come from this program's sources; `ownWindow` also reaches local monitors.
    void deliverInput(const RawKeyEvent& event, bool ownWindow = false);
    void setProcessName(qint64 pid, const QString& name);

    struct State;

private:
    std::shared_ptr<State> state_;
};

} // namespace zv::sim
