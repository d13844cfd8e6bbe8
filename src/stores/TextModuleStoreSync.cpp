// The text-module library kept in step with the service: a refresh fetches the library by
// revision and folds it into the confirmed modules, then pushes; a push sends the pending
// operations one after the other with the revision each is based on and folds every answer in.
// Failures are retried with a growing delay; local changes are pushed after a short quiet time.

#include "stores/TextModuleStore.h"

#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "models/Session.h"
#include "networking/CallAwaiter.h"
#include "stores/SessionStore.h"

#include <QCoreApplication>

#include <algorithm>

namespace zv::detail_TextModuleStoreSync {

QString text(const char* source) {
    return QCoreApplication::translate("TextModuleStore", source);
}

QString idText(const QUuid& id) {
    return id.toString(QUuid::WithoutBraces).toUpper();
}

using FetchResult = APIResult<TextModuleLibraryFetch>;
using PutResult = std::expected<TextModule, TextModuleRouteError>;
using DeleteResult = std::expected<void, TextModuleRouteError>;

auto fetchCall(APIClient* client, std::optional<qint64> revision, QString token) {
    return [client, revision, token](std::function<void(FetchResult)> done) {
        return fetchTextModules(*client, revision, token, std::move(done));
    };
}

auto putCall(APIClient* client, TextModule module, int expected, QString token) {
    return [client, module, expected, token](std::function<void(PutResult)> done) {
        return putTextModule(*client, module, expected, token, std::move(done));
    };
}

auto deleteCall(APIClient* client, QUuid id, int expected, QString token) {
    return [client, id, expected, token](std::function<void(DeleteResult)> done) {
        return deleteTextModule(*client, id, expected, token, std::move(done));
    };
}

} // namespace zv::detail_TextModuleStoreSync

namespace zv {

QString TextModuleStore::fetchFailedText() {
    return QCoreApplication::translate("TextModuleStore", "Textbausteine konnten nicht abgeglichen werden.");
}

QString TextModuleStore::pushFailedText() {
    return QCoreApplication::translate("TextModuleStore",
                                       "Änderung lokal gespeichert. Abgleich noch ausstehend.");
}

void TextModuleStore::refreshLibrary() {
    tasks_.start(runRefresh());
}

void TextModuleStore::syncPending() {
    tasks_.start(runPush());
}

void TextModuleStore::appDidBecomeActive() {
    if (!owner_)
        return;
    QPointer<TextModuleStore> self(this);
    MainQueue::instance().post([self] {
        if (self)
            self->refreshLibrary();
    });
}

void TextModuleStore::cancelSyncTimers() {
    if (retryTask_)
        retryTask_->cancel();
    retryTask_.reset();
    if (debounceTask_)
        debounceTask_->cancel();
    debounceTask_.reset();
}

void TextModuleStore::scheduleSync() {
    if (debounceTask_)
        debounceTask_->cancel();
    QPointer<TextModuleStore> self(this);
    debounceTask_ = Scheduler::current().after(MainQueue::instance(), kDebounce, [self] {
        if (!self)
            return;
        self->debounceTask_.reset();
        self->syncPending();
    });
}

void TextModuleStore::scheduleRetry() {
    if (retryTask_)
        return;
    const Duration wait = retryDelay_;
    retryDelay_ = std::min<Duration>(wait * 2, kMaxRetryDelay);
    QPointer<TextModuleStore> self(this);
    retryTask_ = Scheduler::current().after(MainQueue::instance(), wait, [self] {
        if (!self)
            return;
        self->retryTask_.reset();
        self->refreshLibrary();
    });
}

void TextModuleStore::dropSettledDeletes() {
    for (auto it = pending_.begin(); it != pending_.end();) {
        const Pending& p = it->second;
        if (p.kind == TextModuleSyncRules::OpKind::remove && !p.sent && !confirmed_.contains(it->first) &&
            p.baseRevision > 0)
            it = pending_.erase(it);
        else
            ++it;
    }
}

Task<> TextModuleStore::runRefresh() {
    using namespace detail_TextModuleStoreSync;
    if (isRefreshing_ || !session_ || !session_->session() || !owner_ ||
        session_->session()->profile.id != *owner_ || !setup_.client)
        co_return;
    const QString token = session_->session()->token;
    const quint64 generation = generation_;
    isRefreshing_ = true;
    quint64 epoch = confirmEpoch_;
    bool applied = false;
    for (int fetches = 1;; ++fetches) {
        auto start = fetchCall(setup_.client, libraryRevision_, token);
        auto answer = co_await callResult<FetchResult>(std::move(start));
        if (!answer || generation_ != generation)
            co_return;
        if (!*answer) {
            if (answer->error().kind == APIError::Kind::Unauthorized) {
                if (session_)
                    session_->handleUnauthorized(token);
            } else {
                setSyncError(fetchFailedText());
                scheduleRetry();
            }
            if (generation_ == generation)
                isRefreshing_ = false;
            co_return;
        }
        if (confirmEpoch_ != epoch) {
            // An answer to a pushed operation was folded in meanwhile: this library may predate it.
            libraryRevision_.reset();
            if (fetches < kMaxFetches) {
                epoch = confirmEpoch_;
                continue;
            }
            scheduleRetry();
            break;
        }
        const TextModuleLibraryFetch& fetched = **answer;
        if (!fetched.unchanged) {
            confirmed_.clear();
            for (const TextModule& m : fetched.modules)
                confirmed_[m.id] = m;
            libraryRevision_ = fetched.libraryRevision;
            dropSettledDeletes();
            saveSnapshot();
            rebuildModules();
        }
        applied = true;
        break;
    }
    if (applied) {
        setLoaded(true);
        setSyncError(std::nullopt);
    }
    co_await runPush();
    if (generation_ == generation)
        isRefreshing_ = false;
}

Task<> TextModuleStore::runPush() {
    using namespace detail_TextModuleStoreSync;
    if (pending_.empty())
        co_return;
    if (isSyncing_) {
        syncAgain_ = true;
        co_return;
    }
    if (!session_ || !session_->session() || !setup_.client)
        co_return;
    const QString token = session_->session()->token;
    const quint64 generation = generation_;
    isSyncing_ = true;
    for (int passes = 1;; ++passes) {
        syncAgain_ = false;
        std::vector<QUuid> ids;
        for (const auto& [id, op] : pending_)
            ids.push_back(id);
        std::sort(ids.begin(), ids.end(),
                  [](const QUuid& a, const QUuid& b) { return idText(a) < idText(b); });
        for (const QUuid& id : ids) {
            if (generation_ != generation)
                break;
            const auto it = pending_.find(id);
            if (it == pending_.end())
                continue;
            Sent sent;
            if (it->second.sent) {
                sent = *it->second.sent;
            } else {
                sent = Sent{it->second.kind, it->second.baseRevision, it->second.module};
                it->second.sent = sent;
                saveSnapshot(); // a failed write is logged; the operation goes out all the same
            }
            std::expected<std::optional<TextModule>, TextModuleRouteError> result;
            if (sent.kind == TextModuleSyncRules::OpKind::remove) {
                auto start = deleteCall(setup_.client, id, sent.baseRevision, token);
                auto answer = co_await callResult<DeleteResult>(std::move(start));
                if (!answer)
                    co_return;
                if (*answer)
                    result = std::optional<TextModule>();
                else
                    result = std::unexpected(answer->error());
            } else {
                auto start = putCall(setup_.client, sent.module, sent.baseRevision, token);
                auto answer = co_await callResult<PutResult>(std::move(start));
                if (!answer)
                    co_return;
                if (*answer)
                    result = std::optional<TextModule>(**answer);
                else
                    result = std::unexpected(answer->error());
            }
            // An owner change meanwhile: the answer belongs to another state.
            if (generation_ != generation)
                co_return;
            if (handlePushAnswer(id, sent, token, result) == PushStep::ends) {
                if (generation_ == generation)
                    isSyncing_ = false;
                co_return;
            }
            ++confirmEpoch_;
            const auto now = pending_.find(id);
            if (now != pending_.end() && !now->second.sent)
                syncAgain_ = true;
            saveSnapshot();
            rebuildModules();
        }
        if (!(syncAgain_ && generation_ == generation && passes < kMaxPasses))
            break;
    }
    if (generation_ != generation)
        co_return;
    if (syncAgain_) {
        scheduleRetry();
    } else {
        retryDelay_ = kFirstRetryDelay;
        if (pending_.empty())
            setSyncError(std::nullopt);
    }
    isSyncing_ = false;
}

TextModuleStore::PushStep TextModuleStore::handlePushAnswer(
    const QUuid& id, const Sent& sent, const QString& token,
    const std::expected<std::optional<TextModule>, TextModuleRouteError>& answer) {
    if (answer) {
        if (sent.kind == TextModuleSyncRules::OpKind::remove || !*answer)
            applyAcceptedDelete(id, sent);
        else
            applyAcceptedUpsert(**answer, id, sent);
        return PushStep::continues;
    }
    if (const auto* stale = std::get_if<TextModuleStaleError>(&answer.error())) {
        applyServerResult(*stale, sent, id);
        return PushStep::continues;
    }
    const APIError& error = std::get<APIError>(answer.error());
    if (error.kind == APIError::Kind::Server && !error.code.isEmpty()) {
        applyRejection(error.code, sent, id);
        return PushStep::continues;
    }
    if (error.kind == APIError::Kind::Unauthorized) {
        if (session_)
            session_->handleUnauthorized(token);
        return PushStep::ends;
    }
    setSyncError(pushFailedText());
    saveSnapshot();
    rebuildModules();
    scheduleRetry();
    return PushStep::ends;
}

} // namespace zv
