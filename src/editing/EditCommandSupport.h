#pragma once
// What the edit commands share: their user texts, the mapping of session results to outcomes and
// the bounded waits on the scheduler's clock.

#include "editing/EditCommandExecutor.h"
#include "foundation/Scheduler.h"
#include "foundation/Task.h"

#include <QCoreApplication>

#include <chrono>
#include <functional>

namespace zv::editsupport {

// User texts are looked up at the moment of use; the German text is the key.
inline QString tr(const char* text) {
    return QCoreApplication::translate("EditCommandExecutor", text);
}

inline EditCommandExecutor::Refused generic() {
    return {QCoreApplication::translate("EditCommandExecutor", "Sprachbefehl hier nicht möglich"),
            QCoreApplication::translate("EditCommandExecutor",
                                        "Dieses Programm lässt das Bearbeiten per Stimme nicht zu.")};
}

inline EditCommandExecutor::FailedFieldUnclear unclear() {
    return {QCoreApplication::translate("EditCommandExecutor", "Befehl abgebrochen"),
            QCoreApplication::translate("EditCommandExecutor", "Prüfe den Text im Feld.")};
}

// A session result as the user is told it: "refused" with the caller's texts, a possible change
// with the "check the field" texts.
inline EditCommandExecutor::Outcome outcome(const FieldEditResult& result, const QString& refusedTitle,
                                            std::optional<QString> refusedDetail) {
    if (std::holds_alternative<FieldEditResult::Done>(result.value))
        return EditCommandExecutor::Done{};
    if (std::holds_alternative<FieldEditResult::FailedPossiblyChanged>(result.value))
        return unclear();
    return EditCommandExecutor::Refused{refusedTitle, std::move(refusedDetail)};
}

inline FieldEditResult fromEdit(const EditResult& r) {
    if (std::holds_alternative<edit::Done>(r))
        return {FieldEditResult::Done{}};
    if (const auto* c = std::get_if<edit::Changed>(&r))
        return {FieldEditResult::FailedPossiblyChanged{c->reason}};
    return {FieldEditResult::RefusedUnchanged{std::get<edit::Refused>(r).reason}};
}

// True as soon as `check` holds (tested at once, then every `interval`), false once `limit` has
// passed, false at once for a limit that has already passed.
inline Task<bool> pollFor(std::function<bool()> check, Duration limit, Duration interval) {
    if (limit <= Duration::zero())
        co_return false;
    const Duration deadline = Scheduler::current().uptime() + limit;
    for (;;) {
        if (check())
            co_return true;
        if (Scheduler::current().uptime() >= deadline)
            co_return false;
        const bool awake = co_await zv::sleep(interval);
        if (!awake)
            co_return false;
    }
}

// Key presses need time to reach the field: 0.3 s plus 3 ms a press, at most 1.5 s.
inline Duration settleTime(int presses) {
    using std::chrono::milliseconds;
    return std::min<Duration>(milliseconds(1500), milliseconds(300) + milliseconds(3) * presses);
}

} // namespace zv::editsupport
