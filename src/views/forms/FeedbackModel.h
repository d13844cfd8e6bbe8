#pragma once
// The feedback form's state: the draft (at most 4000 Unicode scalars), the phase of a send, the
// failure mark and where the form was opened from. It lives as long as its presenter, so an unsent
// draft survives closing the form. A send goes to the service's "feedback" route with the session
// token; a result for an older send or reset is dropped.

#include "networking/APIClient.h"
#include "networking/AccountTypes.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace zv {

// What a feedback send asks of the program.
class FeedbackSending {
public:
    virtual ~FeedbackSending() = default;
    // The session's token; none while signed out.
    virtual std::optional<QString> sessionToken() const = 0;
    // This installation's facts, sent along.
    virtual InstallationFacts installationFacts() const = 0;
    // Uploads the buffered telemetry with the token a send uses.
    virtual void flushTelemetry(const QString& token) = 0;
};

class FeedbackModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The feedback presenter makes the model")
    Q_PROPERTY(QString draft READ draft WRITE setDraft NOTIFY draftChanged)
    Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY failedChanged)
    Q_PROPERTY(bool canSend READ canSend NOTIFY canSendChanged)

public:
    enum class Phase { Editing, Sending, Sent };
    Q_ENUM(Phase)

    static constexpr qsizetype kMaxScalars = 4000;

    // What a send uses: the client, and the program's token, facts and telemetry flush (none: no
    // token, so nothing is sent). Both outlive the model.
    struct Services {
        APIClient* client = nullptr;
        FeedbackSending* sending = nullptr;
    };

    explicit FeedbackModel(Services services, QObject* parent = nullptr);

    const QString& draft() const { return draft_; }
    // Keeps the first 4000 Unicode scalars.
    void setDraft(const QString& draft);
    Phase phase() const { return phase_; }
    bool failed() const { return failed_; }
    FeedbackContext context() const { return context_; }
    bool canSend() const;
    quint64 generation() const { return generation_; }

    FeedbackSending* sending() const { return services_.sending; }
    // Another peer for the sends from now on; it outlives the model.
    void setSending(FeedbackSending* sending) { services_.sending = sending; }

    Q_INVOKABLE void send();
    Q_INVOKABLE void cancel();
    // Back to an empty form; a send in flight is forgotten.
    void reset();
    // Takes `context` unless an unsent draft or a send belongs to the earlier one.
    void prepare(FeedbackContext context);

Q_SIGNALS:
    // The service refused this token.
    void unauthorized(const QString& token);
    void sent();
    // The user wants the form closed.
    void cancelRequested();
    void draftChanged();
    void phaseChanged();
    void failedChanged();
    void canSendChanged();

private:
    void setPhase(Phase phase);
    void setFailed(bool failed);

    Services services_;
    QString draft_;
    Phase phase_ = Phase::Editing;
    bool failed_ = false;
    FeedbackContext context_ = FeedbackContext::Menu;
    quint64 generation_ = 0;
    bool canSend_ = false;
};

} // namespace zv
