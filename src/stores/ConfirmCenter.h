#pragma once
// The one app-wide confirmation dialog: a page raises a request, the main window shows it as a
// modal over its content, and the answer runs the chosen action. At most one request is shown;
// raising another replaces it without running any of its actions. Main thread only.

#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

namespace zv {

struct ConfirmRequest {
    struct Action {
        enum class Role { standard, destructive };
        QUuid id = QUuid::createUuid();
        QString label;
        Role role = Role::standard;
        std::function<void()> handler;
    };
    // New for every request; the dialog is rebuilt whenever it changes.
    QUuid id = QUuid::createUuid();
    QString title;
    // May hold a counted noun; the page has put in the count.
    QString message;
    std::vector<Action> actions; // in display order
    QString cancelLabel;
};

class ConfirmCenter : public QObject {
    Q_OBJECT
public:
    const std::optional<ConfirmRequest>& request() const { return request_; }

    // Shows `request`, replacing whatever is shown.
    void raise(ConfirmRequest request);
    // The user chose the action `actionID` of the request `requestID`: runs its handler, then
    // dismisses that request. An answer to a request that is no longer shown does nothing.
    void answer(const QUuid& requestID, const QUuid& actionID);
    // Closes the request `requestID` (the cancel button, or after an answer). A request raised
    // meanwhile (by a handler, say) stays: only the dismissed one is cleared.
    void dismiss(const QUuid& requestID);

Q_SIGNALS:
    void requestChanged();

private:
    std::optional<ConfirmRequest> request_;
};

} // namespace zv
