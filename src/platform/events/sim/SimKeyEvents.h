#pragma once

#include "platform/events/KeyEvents.h"

#include <QHash>

#include <map>
#include <memory>
#include <optional>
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
    std::unique_ptr<KeyMonitor> addGlobalMonitor(KeyEventSink& sink) override;
    std::unique_ptr<KeyMonitor> addLocalMonitor(KeyEventSink& sink) override;
    std::optional<QString> processName(qint64 pid) const override;

    // The recording sink: every posted event, in order, with its source fields.
    const std::vector<RawKeyEvent>& posted() const;
    void clearPosted();
    // No event source can be made while set.
    void setSourcesRefused(bool refused);
    // Which events cannot be made (their whole post is refused): those of `code` (any when
    // unset) going `down` or up (either when unset), and with `withText` only Unicode typing events.
    struct RefusedEvents {
        std::optional<KeyCode> code;
        std::optional<bool> down;
        bool withText = false;
        bool matches(const RawKeyEvent& event) const {
            return (!code || event.code == *code) && (!down || event.down == *down) &&
                   (!withText || !event.unicode.isEmpty());
        }
    };
    void setEventRefused(std::optional<RefusedEvents> refused);
    // Input that did not come from this program's sources; `ownWindow` also reaches local monitors.
    void deliverInput(const RawKeyEvent& event, bool ownWindow = false);
    void setProcessName(qint64 pid, const QString& name);

    struct State;

private:
    std::shared_ptr<State> state_;
};

} // namespace zv::sim
