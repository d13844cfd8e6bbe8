#include "history/HistoryStore.h"

#include "foundation/MainQueue.h"
#include "history/Log.h"
#include "stores/SessionStore.h"

namespace zv {

namespace detail_HistoryStoreComparison {

QString describe(const ShadowCompareService::ShadowError& error) {
    struct Visitor {
        QString operator()(const ShadowCompareService::ServerError& e) const { return e.code; }
        QString operator()(const ShadowCompareService::Timeout&) const { return QStringLiteral("timeout"); }
        QString operator()(const ShadowCompareService::Transport&) const {
            return QStringLiteral("transport");
        }
        QString operator()(const ShadowCompareService::TooLarge&) const { return QStringLiteral("tooLarge"); }
        QString operator()(const ShadowCompareService::Unauthorized&) const {
            return QStringLiteral("unauthorized");
        }
        QString operator()(const ShadowCompareService::Cancelled&) const {
            return QStringLiteral("cancelled");
        }
    };
    return std::visit(Visitor{}, error);
}

} // namespace detail_HistoryStoreComparison

void HistoryStore::startUploadComparison(const QString& id, const std::optional<QByteArray>& audio,
                                         const ShadowCompareRequest& request) {
    if (!session_ || !session_->session())
        return;
    const Row row = modelByID_.value(id);
    if (!audio || audio->isEmpty()) {
        if (row)
            row->setShadowError(tr("Vergleichs-Transkript: kein Audio-Mitschnitt verfügbar."));
        return;
    }
    if (row) {
        row->setShadowPending(true);
        row->setShadowError(std::nullopt);
    }
    const QString token = session_->session()->token;
    QPointer<HistoryStore> self(this);
    if (!comparison_) {
        MainQueue::instance().post([self, id, token] {
            if (self)
                self->comparisonFailed(id, token, ShadowCompareService::Transport{});
        });
        return;
    }
    // The job checks the size before anything is sent and withdraws itself when its wait fails.
    comparison_->transcribe(*audio,
                            {request.context, request.mainLanguage, request.multilingual, request.terms},
                            token, [self, id, token](ShadowCompareService::JobResult result) {
                                if (!self)
                                    return;
                                if (!result)
                                    return self->comparisonFailed(id, token, result.error());
                                const QString text = *result;
                                const auto apply = [self, id, text] {
                                    if (!self)
                                        return;
                                    if (const Row row = self->modelByID_.value(id)) {
                                        DictationRecord record = row->record();
                                        record.shadowText = text;
                                        row->setRecord(record);
                                        row->setShadowPending(false);
                                    }
                                };
                                if (!self->db_)
                                    return apply();
                                self->db_->run<bool>(
                                    [id, text](HistoryDatabase& db) {
                                        db.updateShadowText(id, text);
                                        return true;
                                    },
                                    self.data(), [apply](bool) { apply(); });
                            });
}

void HistoryStore::comparisonFailed(const QString& id, const QString& token,
                                    const ShadowCompareService::ShadowError& error) {
    const Row row = modelByID_.value(id);
    if (std::holds_alternative<ShadowCompareService::Unauthorized>(error)) {
        if (session_)
            session_->handleUnauthorized(token);
        if (row)
            row->setShadowPending(false);
        return;
    }
    qCInfo(lcHistoryStore).noquote() << QStringLiteral("Shadow-Compare fehlgeschlagen: %1")
                                            .arg(detail_HistoryStoreComparison::describe(error));
    if (row) {
        row->setShadowPending(false);
        row->setShadowError(std::holds_alternative<ShadowCompareService::TooLarge>(error)
                                ? tr("Vergleichs-Transkript: Diktat zu lang.")
                                : tr("Vergleichs-Transkript fehlgeschlagen."));
    }
}

void HistoryStore::startFetchComparison(const QString& id, const QString& fanoutCorrId,
                                        const std::optional<QString>& liveProvider,
                                        const std::optional<QByteArray>& audio,
                                        const std::optional<ShadowCompareRequest>& request) {
    if (!session_ || !session_->session())
        return;
    if (const Row row = modelByID_.value(id)) {
        row->setShadowPending(true);
        row->setShadowError(std::nullopt);
    }
    const QString token = session_->session()->token;
    QPointer<HistoryStore> self(this);
    auto done = [self, id, token, liveProvider, audio, request](std::vector<ShadowFetchEntry> entries,
                                                                bool refused) {
        if (!self)
            return;
        if (refused) {
            if (self->session_)
                self->session_->handleUnauthorized(token);
            if (const Row row = self->modelByID_.value(id))
                row->setShadowPending(false);
            return;
        }
        std::optional<ShadowFetchEntry> chosen;
        for (const ShadowFetchEntry& entry : entries) {
            if (entry.text && !entry.text->isEmpty()) {
                if (entry.provider)
                    chosen = entry;
                break;
            }
        }
        if (!chosen) {
            if (const Row row = self->modelByID_.value(id))
                row->setShadowPending(false);
            if (request)
                self->startUploadComparison(id, audio, *request);
            return;
        }
        const std::optional<QString> live =
            chosen->liveProvider && !chosen->liveProvider->isEmpty() ? chosen->liveProvider : liveProvider;
        const auto apply = [self, id, chosen, live] {
            if (!self)
                return;
            if (const Row row = self->modelByID_.value(id)) {
                DictationRecord record = row->record();
                record.shadowText = chosen->text;
                record.liveProvider = live;
                record.shadowProvider = chosen->provider;
                record.shadowPreText = chosen->textPre;
                row->setRecord(record);
                row->setShadowPending(false);
            }
        };
        if (!self->db_)
            return apply();
        self->db_->run<bool>(
            [id, chosen, live](HistoryDatabase& db) {
                db.updateShadowComparison(id, *chosen->text, live, *chosen->provider, chosen->textPre);
                return true;
            },
            self.data(), [apply](bool) { apply(); });
    };
    if (comparisonSource_)
        comparisonSource_->fetchComparison(fanoutCorrId, token, done);
    else
        done({}, false);
}

} // namespace zv
