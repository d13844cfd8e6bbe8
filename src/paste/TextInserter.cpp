#include "paste/TextInserter.h"

#include "base/Uuid.h"
#include "diagnostics/TelemetryEvent.h"
#include "diagnostics/ZVDiag.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "paste/Log.h"
#include "platform/events/KeyCodes.h"
#include "text/DictationMarkers.h"

#include <chrono>

namespace zv {

namespace detail_TextInserter {

Duration seconds(double value) {
    return std::chrono::round<Duration>(std::chrono::duration<double>(value));
}

void refused(const QString& reason) {
    ZVDiag::shared().log(DiagCategory::insert, QStringLiteral("insert_refused"),
                         {{QStringLiteral("reason"), reason}});
}

void count(const std::optional<bool>& telemetry, TelemetryCounter counter) {
    if (telemetry)
        ZVDiag::shared().count(counter);
}

void recordIssue(TelemetryEvent::ClientIssue issue, const std::optional<QString>& dictationID,
                 const std::optional<QString>& attempt, const TelemetryEnvelope& envelope) {
    ZVDiag::shared().record(
        TelemetryEvent(TelemetryEvent::ClientIssueEvent{issue, dictationID, attempt, std::nullopt}),
        envelope);
}

QString normalised(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

} // namespace detail_TextInserter

class TextInserter::FetchReport final : public PasteFetchListener {
public:
    FetchReport(std::weak_ptr<TextInserter> inserter, std::weak_ptr<PastePromise> promise,
                std::shared_ptr<Attempt> attempt)
        : inserter_(std::move(inserter)), promise_(std::move(promise)), attempt_(std::move(attempt)) {}
    void firstFetched() override {
        if (const auto inserter = inserter_.lock())
            inserter->firstFetch(promise_, attempt_);
    }

private:
    std::weak_ptr<TextInserter> inserter_;
    std::weak_ptr<PastePromise> promise_;
    std::shared_ptr<Attempt> attempt_;
};

std::shared_ptr<TextInserter> TextInserter::create(std::shared_ptr<Pasteboard> pasteboard,
                                                   std::shared_ptr<PasteboardSync> sync,
                                                   QString bundleIdentifier, const PasteTargets& targets) {
    return std::shared_ptr<TextInserter>(
        new TextInserter(std::move(pasteboard), std::move(sync), std::move(bundleIdentifier), targets));
}

TextInserter::TextInserter(std::shared_ptr<Pasteboard> pasteboard, std::shared_ptr<PasteboardSync> sync,
                           QString bundleIdentifier, const PasteTargets& targets)
    : pasteboard_(std::move(pasteboard)), sync_(std::move(sync)),
      bundleIdentifier_(std::move(bundleIdentifier)), targets_(targets) {
    if (bundleIdentifier_.isEmpty())
        bundleIdentifier_ = QStringLiteral("ZelvanTone");
}

TextInserter::~TextInserter() {
    clearPending();
    reobserve_.cancel();
}

PasteAttempt& TextInserter::nextPaste() {
    if (!nextScope_)
        nextScope_ = std::make_unique<PasteAttempt>();
    return *nextScope_;
}

double TextInserter::now() const {
    return std::chrono::duration<double>(Scheduler::current().clock().uptime()).count();
}

TextInserter::Outcome TextInserter::insert(Request request, const PasteTargetCheck* check) {
    using namespace detail_TextInserter;
    request.text = DictationMarkers::replace(request.text);
    if (request.text.isEmpty()) {
        nextScope_.reset(); // nothing to report: the connections to this insert end here
        return Outcome::skipped;
    }

    count(request.telemetry, TelemetryCounter::insertAttempt);
    const Duration start = Scheduler::current().clock().uptime();
    auto attempt = std::make_shared<Attempt>();
    attempt->number = ++attempts_;
    attempt->scope = std::move(nextScope_);
    attempt->envelope = TelemetryEnvelope::current();
    attempt->attemptId = QString::fromStdString(makeUuidText());
    observePasteboard();

    if (targets_.secureTarget()) {
        qCInfo(lcInsert) << "Sicheres Ziel-Feld / Secure-Halter ohne AX-Trust – Einfügen vor "
                            "Pasteboard-Write abgebrochen.";
        if (request.telemetry) {
            ZVDiag::shared().count(TelemetryCounter::insertSecureTarget);
            recordIssue(TelemetryEvent::ClientIssue::insertSecureTarget, request.dictationID, std::nullopt,
                        attempt->envelope);
        }
        return Outcome::recoveryRequiredSecureTarget;
    }
    if (!targets_.accessibilityTrusted()) {
        qCInfo(lcInsert) << "Bedienungshilfen fehlen – Einfügen vor Pasteboard-Write abgebrochen.";
        if (request.telemetry) {
            ZVDiag::shared().count(TelemetryCounter::insertNoAx);
            recordIssue(TelemetryEvent::ClientIssue::insertNoAx, request.dictationID, std::nullopt,
                        attempt->envelope);
        }
        return Outcome::recoveryRequiredNoAccessibility;
    }
    if (targets_.focusedTarget() == TextTargetVerdict::notTextTarget) {
        qCInfo(lcInsert)
            << "Kein beschreibbares Textziel im Fokus – Einfügen vor Pasteboard-Write abgebrochen.";
        if (request.telemetry) {
            ZVDiag::shared().count(TelemetryCounter::insertNoTarget);
            recordIssue(TelemetryEvent::ClientIssue::insertNoTarget, request.dictationID, std::nullopt,
                        attempt->envelope);
        }
        return Outcome::recoveryRequiredNoTarget;
    }
    if (!isBoundApplicationFrontmost(request.boundApplication)) {
        qCInfo(lcInsert) << "Gebundene App nicht mehr vorn – Einfügen vor Pasteboard-Write abgebrochen.";
        refused(QStringLiteral("app_changed"));
        return Outcome::recoveryRequiredNoTarget;
    }
    if (pendingPromise_ && !pendingPromise_->didFetch()) {
        if (!pendingPromise_->timedOut()) {
            qCInfo(lcInsert)
                << "Vorige Zusage noch in der Abruf-Wache – Folge-Einfügen vor Pasteboard-Write abgebrochen.";
            refused(QStringLiteral("previous_unfetched"));
            return Outcome::recoveryRequiredClipboard;
        }
        flush();
    }

    // The snapshot to put back after this paste, and the change count it expects.
    std::optional<PasteboardSync::Snapshot> snapshot;
    bool mandatory = false;
    std::optional<qint64> expectedChangeCount;
    bool tookBackup = false;
    if (!sync_->settlePendingRestore(pasteboard_)) {
        if (auto backup = sync_->takeBackup()) {
            snapshot = std::move(backup->snapshot);
            mandatory = true;
            expectedChangeCount = backup->changeCount;
            tookBackup = true;
            pasteboardStillOwn();
        }
    }
    if (!tookBackup) {
        if (pendingSnapshot_ && pasteboardStillOwn()) {
            // The previous paste's restore has not happened: its snapshot is still the user's.
            if (request.restoreClipboard || pendingSnapshotMandatory_) {
                snapshot = pendingSnapshot_;
                mandatory = pendingSnapshotMandatory_;
                expectedChangeCount = pendingOwnChangeCount_;
            }
        } else if (request.restoreClipboard) {
            auto [fresh, changeCount] = sync_->snapshot(*pasteboard_);
            if (!fresh) {
                qCInfo(lcInsert)
                    << "Nutzer-Zwischenablage nicht stabil sicherbar – Einfügen vor Pasteboard-Write "
                       "abgebrochen.";
                refused(QStringLiteral("snapshot_unstable"));
                return Outcome::recoveryRequiredClipboard;
            }
            snapshot = std::move(fresh);
        }
    }

    clearPending();
    pendingSnapshot_ = snapshot;
    pendingSnapshotMandatory_ = mandatory;
    attempt->snapshotChosen = snapshot.has_value();
    attempt->request = request;
    auto promise = PastePromise::create(request.text, request.markup, markup);
    std::weak_ptr<TextInserter> weakSelf = weak_from_this();
    std::weak_ptr<PastePromise> weakPromise = promise;
    promise->setFetchListener(std::make_shared<FetchReport>(weakSelf, weakPromise, attempt));
    pendingPromise_ = promise;
    const auto [writeCount, failure] = writePromise(promise);

    if (failure != WriteFailure::none) {
        qCWarning(lcInsert) << "Diktattext konnte nicht in die Zwischenablage gelegt werden – kein Strg+V.";
        refused(QStringLiteral("write_failed"));
        if (snapshot) {
            const std::optional<qint64> reference =
                failure == WriteFailure::itemWriteFailed ? std::optional(writeCount) : expectedChangeCount;
            if (reference && pasteboard_->changeCount() == *reference) {
                sync_->restore(*snapshot, pasteboard_);
                noteOwnWrite(pasteboard_->changeCount());
                setRestoredCopyText(*snapshot);
            }
        }
        clearPending();
        noteOwnWrite(pasteboard_->changeCount());
        return Outcome::recoveryRequiredClipboard;
    }

    pendingOwnChangeCount_ = writeCount;
    noteOwnWrite(writeCount);
    clipboardEcho_.remember(promise->plain, now());
    restoredCopyText_.reset();

    if (!isBoundApplicationFrontmost(request.boundApplication)) {
        qCInfo(lcInsert) << "Gebundene App vor dem Strg+V gewechselt – Zusage zurückgenommen.";
        refused(QStringLiteral("app_changed_late"));
        takeBack(attempt->snapshotChosen, writeCount);
        return Outcome::recoveryRequiredNoTarget;
    }
    if (check && !check->stillTarget()) {
        qCInfo(lcInsert) << "Live-Ziel vor dem Strg+V gewechselt – Einfügen abgebrochen.";
        refused(QStringLiteral("target_changed"));
        takeBack(attempt->snapshotChosen, writeCount);
        return Outcome::recoveryRequiredTargetChanged;
    }

    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(Scheduler::current().clock().uptime() - start);
    ZVDiag::shared().log(DiagCategory::insert, QStringLiteral("insert_prepared"),
                         {{QStringLiteral("ms"), QString::number(elapsed.count())}});
    attempt->frontmostAtPaste = targets_.frontmostOtherApplication();
    sync_->postCommandChord(keys::V);
    pendingFetchTimeout_ = Scheduler::current().after(MainQueue::instance(), seconds(kFetchWatch),
                                                      [weakSelf, weakPromise, attempt] {
                                                          const auto self = weakSelf.lock();
                                                          const auto promise = weakPromise.lock();
                                                          if (self && promise)
                                                              self->fetchWatchExpired(promise, attempt);
                                                      });
    pendingGraceFlush_ =
        Scheduler::current().after(MainQueue::instance(), seconds(kGraceFlush), [weakSelf, weakPromise] {
            const auto self = weakSelf.lock();
            const auto promise = weakPromise.lock();
            if (self && promise)
                self->graceFlush(promise);
        });
    count(request.telemetry, TelemetryCounter::insertOk);
    return Outcome::pasted;
}

std::pair<qint64, TextInserter::WriteFailure>
TextInserter::writePromise(const std::shared_ptr<PastePromise>& promise) {
    QStringList promised{pasteboardtypes::kPlainText};
    if (promise->html)
        promised.append(pasteboardtypes::kHtml);
    const auto item = pasteboard_->makePromisedItem(promise, promised);
    if (!item)
        return {0, WriteFailure::dataProviderRefused};
    item->setData(kTransientType, {});
    item->setData(kConcealedType, {});
    item->setData(kSourceType, bundleIdentifier_.toUtf8());
    item->setData(kPromiseIdType, promise->id.toUtf8());
    item->setData(kPasswordManagerHintType, QByteArrayLiteral("secret"));
    const qint64 changeCount = pasteboard_->clearContents();
    if (!pasteboard_->writePromisedItem(item))
        return {changeCount, WriteFailure::itemWriteFailed};
    promise->setItem(item);
    return {changeCount, WriteFailure::none};
}

void TextInserter::takeBack(bool snapshotChosen, qint64 writeChangeCount) {
    if (snapshotChosen && pendingSnapshot_ && pasteboard_->changeCount() == writeChangeCount)
        restoreSnapshot();
    clearPending();
}

void TextInserter::restoreSnapshot() {
    const auto snapshot = *pendingSnapshot_;
    const bool restored = sync_->restore(snapshot, pasteboard_);
    noteOwnWrite(pasteboard_->changeCount());
    setRestoredCopyText(snapshot);
    (void)restored;
}

void TextInserter::setRestoredCopyText(const PasteboardSync::Snapshot& snapshot) {
    restoredCopyText_.reset();
    if (snapshot.size() != 1)
        return;
    for (const auto& [type, data] : snapshot.front())
        if (type == pasteboardtypes::kPlainText) {
            const QString text = QString::fromUtf8(data);
            if (text.toUtf8() == data)
                restoredCopyText_ = detail_TextInserter::normalised(text);
            return;
        }
}

void TextInserter::firstFetch(const std::weak_ptr<PastePromise>& weakPromise,
                              const std::shared_ptr<Attempt>& attempt) {
    using namespace detail_TextInserter;
    const auto promise = weakPromise.lock();
    const Request& request = attempt->request;
    if (promise && promise->timedOut()) {
        if (request.telemetry)
            recordIssue(TelemetryEvent::ClientIssue::insertLateFetched, request.dictationID,
                        attempt->attemptId, attempt->envelope);
        Q_EMIT lateFetch(attempt->number);
        if (attempt->scope)
            Q_EMIT attempt->scope->lateFetch();
    } else {
        if (request.telemetry == false)
            recordIssue(TelemetryEvent::ClientIssue::insertFetched, request.dictationID, attempt->attemptId,
                        attempt->envelope);
        Q_EMIT fetched(attempt->number);
        if (attempt->scope)
            Q_EMIT attempt->scope->fetched();
    }
    if (!promise || promise != pendingPromise_)
        return;
    if (pendingFetchTimeout_)
        pendingFetchTimeout_->cancel();
    pendingFetchTimeout_.reset();
    if (pendingGraceFlush_)
        pendingGraceFlush_->cancel();
    pendingGraceFlush_.reset();
    if (attempt->snapshotChosen)
        scheduleRestore(promise, std::max(request.restoreDelay, kMinimumRestoreDelay));
}

void TextInserter::scheduleRestore(const std::shared_ptr<PastePromise>& promise, double delay) {
    std::weak_ptr<TextInserter> weakSelf = weak_from_this();
    std::weak_ptr<PastePromise> weakPromise = promise;
    pendingRestore_ = Scheduler::current().after(MainQueue::instance(), detail_TextInserter::seconds(delay),
                                                 [weakSelf, weakPromise] {
                                                     const auto self = weakSelf.lock();
                                                     const auto promise = weakPromise.lock();
                                                     if (self && promise)
                                                         self->restoreAfterFetch(promise);
                                                 });
}

void TextInserter::restoreAfterFetch(const std::shared_ptr<PastePromise>& promise) {
    if (promise != pendingPromise_)
        return;
    observePasteboard();
    if (settlePolicy_.restoreMustWait(now())) {
        scheduleRestore(promise, kRestoreRecheck);
        return;
    }
    if (pendingSnapshot_ && pasteboardStillOwn()) {
        const auto snapshot = *pendingSnapshot_;
        const bool restored = sync_->restore(snapshot, pasteboard_);
        noteOwnWrite(pasteboard_->changeCount());
        setRestoredCopyText(snapshot);
        if (restored)
            ZVDiag::shared().log(DiagCategory::insert, QStringLiteral("insert_restored"));
    }
    clearPending();
}

void TextInserter::fetchWatchExpired(const std::shared_ptr<PastePromise>& promise,
                                     const std::shared_ptr<Attempt>& attempt) {
    if (promise != pendingPromise_ || promise->didFetch())
        return;
    pendingFetchTimeout_.reset();
    if (!pasteboardStillOwn()) {
        clearPending();
        return;
    }
    qCInfo(lcInsert).noquote() << QStringLiteral(
                                      "Kein Abruf der Zwischenablage binnen %1 s – Strg+V gilt als verpufft.")
                                      .arg(kFetchWatch, 0, 'f', 6);
    const Request& request = attempt->request;
    if (request.telemetry) {
        ZVDiag::shared().count(TelemetryCounter::insertNotFetched);
        detail_TextInserter::recordIssue(TelemetryEvent::ClientIssue::insertNotFetched, request.dictationID,
                                         attempt->attemptId, attempt->envelope);
    }
    promise->setTimedOut();
    Q_EMIT notFetched(attempt->number, attempt->frontmostAtPaste);
    if (attempt->scope)
        Q_EMIT attempt->scope->notFetched(attempt->frontmostAtPaste);
}

void TextInserter::graceFlush(const std::shared_ptr<PastePromise>& promise) {
    if (promise != pendingPromise_ || promise->didFetch())
        return;
    pendingGraceFlush_.reset();
    qCInfo(lcInsert).noquote()
        << QStringLiteral("Zusage binnen %1 s nicht abgeholt – Nutzer-Zwischenablage zurückgelegt.")
               .arg(kGraceFlush, 0, 'f', 6);
    ZVDiag::shared().log(DiagCategory::insert, QStringLiteral("promise_grace_expired"));
    flush();
}

void TextInserter::flush() {
    sync_->settlePendingRestore(pasteboard_);
    if (pendingPromise_ && pasteboardStillOwn()) {
        if (pendingSnapshot_)
            restoreSnapshot();
        else
            pendingPromise_->materialize();
    }
    clearPending();
}

bool TextInserter::finishPendingPaste() {
    if (pendingPromise_ && !pendingPromise_->didFetch() && pendingFetchTimeout_)
        return false;
    flush();
    settlePolicy_.endOwnWrite(now());
    return true;
}

void TextInserter::flushPending() {
    flush();
}

void TextInserter::clearPending() {
    for (auto* item : {&pendingRestore_, &pendingFetchTimeout_, &pendingGraceFlush_}) {
        if (*item)
            (*item)->cancel();
        item->reset();
    }
    if (pendingPromise_)
        pendingPromise_->retire();
    pendingPromise_.reset();
    pendingSnapshot_.reset();
    pendingSnapshotMandatory_ = false;
    pendingOwnChangeCount_.reset();
}

bool TextInserter::isBoundApplicationFrontmost(const std::optional<TargetApplication>& application) const {
    if (!application)
        return true;
    if (targets_.isTerminated(*application))
        return false;
    const auto front = targets_.frontmostApplication();
    return front && front->pid == application->pid;
}

std::optional<QString> TextInserter::singleItemText(std::optional<QString>* promiseId) {
    const auto types = pasteboard_->itemTypes();
    if (!types || types->size() != 1)
        return std::nullopt;
    if (promiseId && types->front().contains(kPromiseIdType))
        if (const auto id = pasteboard_->data(0, kPromiseIdType))
            *promiseId = QString::fromUtf8(*id);
    if (promiseId && pendingPromise_ && *promiseId == pendingPromise_->id)
        return QString();
    const auto data = pasteboard_->data(0, pasteboardtypes::kPlainText);
    if (!data)
        return QString();
    return detail_TextInserter::normalised(QString::fromUtf8(*data));
}

bool TextInserter::pasteboardStillOwn() {
    const qint64 count = pasteboard_->changeCount();
    if (!pendingOwnChangeCount_)
        return false;
    if (count == *pendingOwnChangeCount_)
        return true;
    std::optional<QString> promiseId;
    const auto text = singleItemText(&promiseId);
    if (!text)
        return false;
    bool own = false;
    if (pendingPromise_ && promiseId == pendingPromise_->id)
        own = true;
    else if (!text->isEmpty() && clipboardEcho_.contains(*text, now()))
        own = true;
    if (!own || pasteboard_->changeCount() != count)
        return false;
    pendingOwnChangeCount_ = count;
    ZVDiag::shared().log(DiagCategory::insert, QStringLiteral("clipboard_echo_adopted"));
    return true;
}

TextInserter::ChangeClass TextInserter::classifyPasteboardChange() {
    std::optional<QString> promiseId;
    const auto text = singleItemText(&promiseId);
    if (!text)
        return ChangeClass::other;
    if (pendingPromise_ && promiseId == pendingPromise_->id)
        return ChangeClass::other;
    if (text->isEmpty())
        return ChangeClass::other;
    if (clipboardEcho_.contains(*text, now()))
        return ChangeClass::ownTextEcho;
    if (restoredCopyText_ && *restoredCopyText_ == *text)
        return ChangeClass::restoredCopyEcho;
    return ChangeClass::other;
}

void TextInserter::observePasteboard() {
    const bool switchedOn = settlePolicy_.observe(pasteboard_->changeCount(), now(), [this] {
        switch (classifyPasteboardChange()) {
        case ChangeClass::ownTextEcho:
            return EchoVerdict::ownEcho;
        case ChangeClass::restoredCopyEcho:
            return EchoVerdict::restoredText;
        case ChangeClass::other:
            break;
        }
        return EchoVerdict::undetermined;
    });
    if (switchedOn)
        ZVDiag::shared().log(DiagCategory::insert, QStringLiteral("clipboard_rewriter_seen"));
}

void TextInserter::noteOwnWrite(qint64 changeCount) {
    settlePolicy_.noteOwnWrite(changeCount, now());
    std::weak_ptr<TextInserter> weakSelf = weak_from_this();
    reobserve_ = Scheduler::current().after(MainQueue::instance(),
                                            detail_TextInserter::seconds(kReobserveAfterWrite), [weakSelf] {
                                                if (const auto self = weakSelf.lock())
                                                    self->observePasteboard();
                                            });
}

bool TextInserter::isPasteboardSettled() {
    observePasteboard();
    return settlePolicy_.isSettled(now());
}

} // namespace zv
