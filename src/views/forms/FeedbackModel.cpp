#include "views/forms/FeedbackModel.h"

namespace zv {

FeedbackModel::FeedbackModel(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {}

bool FeedbackModel::canSend() const {
    return phase_ == Phase::Editing && !draft_.trimmed().isEmpty();
}

void FeedbackModel::setDraft(const QString& draft) {
    QString kept = draft;
    if (draft.size() > kMaxScalars) {
        const QList<uint> scalars = draft.toUcs4();
        if (scalars.size() > kMaxScalars)
            kept = QString::fromUcs4(reinterpret_cast<const char32_t*>(scalars.constData()), kMaxScalars);
    }
    if (draft_ == kept) {
        // A cut value differs from what the field shows: tell it again.
        if (kept != draft)
            Q_EMIT draftChanged();
        return;
    }
    draft_ = kept;
    Q_EMIT draftChanged();
    if (canSend_ != canSend()) {
        canSend_ = canSend();
        Q_EMIT canSendChanged();
    }
}

void FeedbackModel::setPhase(Phase phase) {
    if (phase_ == phase)
        return;
    phase_ = phase;
    Q_EMIT phaseChanged();
    if (canSend_ != canSend()) {
        canSend_ = canSend();
        Q_EMIT canSendChanged();
    }
}

void FeedbackModel::setFailed(bool failed) {
    if (failed_ == failed)
        return;
    failed_ = failed;
    Q_EMIT failedChanged();
}

void FeedbackModel::send() {
    if (!canSend())
        return;
    const std::optional<QString> used = services_.sending ? services_.sending->sessionToken() : std::nullopt;
    if (!used) {
        setFailed(true);
        return;
    }
    const QString text = draft_.trimmed();
    const FeedbackContext context = context_;
    const quint64 stamp = ++generation_;
    setPhase(Phase::Sending);
    setFailed(false);
    services_.sending->flushTelemetry(*used);
    if (!services_.client) {
        setPhase(Phase::Editing);
        setFailed(true);
        return;
    }
    const InstallationFacts facts = services_.sending->installationFacts();
    services_.client->sendFeedback(text, context, facts, *used,
                                   [self = QPointer(this), stamp, sentToken = *used](APIResult<void> result) {
                                       if (!self || self->generation_ != stamp)
                                           return;
                                       if (result) {
                                           self->setPhase(Phase::Sent);
                                           Q_EMIT self->sent();
                                           return;
                                       }
                                       self->setPhase(Phase::Editing);
                                       self->setFailed(true);
                                       if (result.error().isUnauthorized())
                                           Q_EMIT self->unauthorized(sentToken);
                                   });
}

void FeedbackModel::cancel() {
    Q_EMIT cancelRequested();
}

void FeedbackModel::reset() {
    ++generation_;
    setDraft({});
    setPhase(Phase::Editing);
    setFailed(false);
    context_ = FeedbackContext::Menu;
}

void FeedbackModel::prepare(FeedbackContext context) {
    if (draft_.isEmpty() && phase_ == Phase::Editing)
        context_ = context;
}

} // namespace zv
