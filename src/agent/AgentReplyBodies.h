#pragma once
// What agent mode's request and reply files share: the clock the deadlines of held requests are
// kept on, the body of a final reply to the companion and the texts of the requests it reads.

#include "agent/wire/AgentReply.h"
#include "foundation/Scheduler.h"

#include <QString>
#include <optional>
#include <string>

namespace zv::detail_AgentReplyBodies {

// Nanoseconds on the continuous clock (it goes on while the machine sleeps).
inline quint64 jetztNs() {
    return quint64(Scheduler::current().clock().continuous().count());
}

// A reply's body: its status, why (none without `reason`) and whether the companion may retry.
inline wire::AgentReply koerper(wire::AgentReplyStatus status, const char* reason, const char* retry) {
    return wire::AgentReply::ending(status, reason ? std::optional<std::string>(reason) : std::nullopt,
                                    retry);
}

// A text of a request, as Qt text.
inline std::optional<QString> toQt(const std::optional<std::string>& text) {
    if (!text)
        return std::nullopt;
    return QString::fromStdString(*text);
}

} // namespace zv::detail_AgentReplyBodies
