#pragma once
// The notice list as a dictation reports to it.

#include "controller/ControllerSeams.h"
#include "notices/NotificationReporter.h"

#include <QPointer>

namespace zv {

class ReporterNotices final : public NoticeSeam {
public:
    explicit ReporterNotices(NotificationReporter* reporter) : reporter_(reporter) {}

    void post(const NotificationEvent& event) override;
    void postInFront(const NotificationEvent& event) override;
    void resolveKind(const QString& kindKey) override;
    void resetActions() override;
    void dictationReset(const std::optional<QUuid>& dictationID) override;
    void dictationEnded(const std::optional<QUuid>& dictationID) override;
    bool hasUnconfirmedInsert() const override;
    bool has(const QUuid& id, NotificationRootCause cause) const override;
    void dismiss(const QUuid& id) override;
    quint64 revision() const override;
    void clearConnectionNotices(quint64 revision) override;
    void resolveOffline() override;
    // The service refused the sign-in while the text was cleaned up: the text went out as
    // dictated, and the notice says why and that the sign-in has to be renewed.
    void expiredSignIn(const APIError& error, const QString& text) override;

private:
    QPointer<NotificationReporter> reporter_;
};

} // namespace zv
