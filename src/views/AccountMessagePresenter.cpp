#include "views/AccountMessagePresenter.h"

#include "components/Links.h"
#include "views/module-setup/ModuleSetupHost.h"

#include "controller/DictationPipeline.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "foundation/UserDefaults.h"
#include "models/AnnouncementDate.h"
#include "models/ContentModule.h"
#include "networking/AppCompatibilityGate.h"
#include "services/AnnouncementService.h"
#include "stores/AccountMessageStore.h"
#include "stores/AppRouter.h"
#include "stores/ConfirmCenter.h"

#include <QGuiApplication>

namespace zv {

namespace detail_AccountMessagePresenter {

QString welcomeKey(const QString& slug) {
    return QStringLiteral("welcomeShown.") + slug;
}

} // namespace detail_AccountMessagePresenter

AccountMessagePresenter::AccountMessagePresenter(Inputs inputs, ExternalOpener& opener,
                                                 ModuleSetupHost& setup)
    : in_(std::move(inputs)), opener_(opener), setup_(setup) {
    const auto changed = [this] { reevaluate(); };
    if (in_.messages) {
        connect(in_.messages, &AccountMessageStore::pendingChanged, this, changed);
        connect(in_.messages, &AccountMessageStore::dismissedAnnouncementsChanged, this, changed);
    }
    if (in_.announcements)
        connect(in_.announcements, &AnnouncementService::cardsChanged, this, changed);
    if (in_.router)
        connect(in_.router, &AppRouter::moduleSetupRequestChanged, this, changed);
    if (in_.controller)
        connect(in_.controller, &DictationPipeline::phaseChanged, this, changed);
    if (in_.confirm)
        connect(in_.confirm, &ConfirmCenter::requestChanged, this, changed);
    if (in_.gate)
        connect(in_.gate, &AppCompatibilityGate::isBlockedChanged, this, changed);
    // Both runs start when the presenter is first shown.
    startVisitRun();
    reevaluate();
}

AccountMessagePresenter::~AccountMessagePresenter() {
    if (pending_)
        pending_->cancel();
}

void AccountMessagePresenter::setWindowReady(bool ready) {
    if (windowReady_ == ready)
        return;
    windowReady_ = ready;
    startVisitRun();
    reevaluate();
}

void AccountMessagePresenter::observeWindow(QQuickWindow* window) {
    if (window_)
        disconnect(window_, nullptr, this, nullptr);
    window_ = window;
    closing_ = false;
    if (window_) {
        connect(window_, &QWindow::activeChanged, this, &AccountMessagePresenter::evaluateWindow);
        connect(window_, &QWindow::visibleChanged, this, &AccountMessagePresenter::evaluateWindow);
        connect(window_, &QWindow::visibilityChanged, this, &AccountMessagePresenter::evaluateWindow);
        connect(window_, &QObject::destroyed, this, [this] {
            closing_ = true;
            evaluateWindow();
        });
    }
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this,
                &AccountMessagePresenter::evaluateWindow, Qt::UniqueConnection);
    evaluateWindow();
}

void AccountMessagePresenter::evaluateWindow() {
    const auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    const bool ready = !closing_ && showsContent_ && window_ && window_->isVisible() && window_->isActive() &&
                       window_->visibility() != QWindow::Minimized && app &&
                       app->applicationState() == Qt::ApplicationActive;
    if (ready == observedValue_)
        return;
    observedValue_ = ready;
    // A value is delivered on the next turn, and only while it still holds.
    MainQueue::instance().post([self = QPointer(this), ready] {
        if (self && self->observedValue_ == ready)
            self->setWindowReady(ready);
    });
}

void AccountMessagePresenter::setShowsContent(bool shows) {
    if (showsContent_ == shows)
        return;
    showsContent_ = shows;
    Q_EMIT inputsChanged();
    evaluateWindow();
}

void AccountMessagePresenter::setHasAccountModal(bool modal) {
    if (hasAccountModal_ == modal)
        return;
    hasAccountModal_ = modal;
    Q_EMIT inputsChanged();
    reevaluate();
}

std::optional<PresentedMessage> AccountMessagePresenter::announcementCandidate(bool criticalOnly) const {
    if (!in_.announcements)
        return std::nullopt;
    const auto now = Scheduler::current().wallNow();
    for (const AnnouncementCard& card : in_.announcements->cards()) {
        if (in_.messages && in_.messages->dismissedAnnouncements().contains(card.id))
            continue;
        if (!card.isEligible(now, in_.appVersion))
            continue;
        if (criticalOnly && card.type != u"critical")
            continue;
        PresentedMessage message;
        message.id = QStringLiteral("announcement:") + card.id;
        message.card = card;
        return message;
    }
    return std::nullopt;
}

std::optional<QString> AccountMessagePresenter::moduleWelcomeCandidate() const {
    for (const ContentModule& module : ContentModule::all()) {
        const bool shown =
            in_.defaults &&
            in_.defaults->boolValue(detail_AccountMessagePresenter::welcomeKey(module.slug)).value_or(false);
        if (!shown)
            return module.slug;
    }
    return std::nullopt;
}

std::optional<PresentedMessage> AccountMessagePresenter::currentCandidate() const {
    if (windowChecked_) {
        if (auto critical = announcementCandidate(true))
            return critical;
    }
    if (openModuleSetup_)
        return openModuleSetup_;
    if (!windowChecked_)
        return std::nullopt;
    if (in_.router) {
        if (const auto& request = in_.router->moduleSetupRequest()) {
            if (ContentModule::find(request->slug)) {
                PresentedMessage message;
                message.id = QStringLiteral("module:") + request->slug +
                             (request->withWelcome ? QStringLiteral(":welcome") : QStringLiteral(":setup"));
                message.moduleSlug = request->slug;
                message.withWelcome = request->withWelcome;
                message.requested = true;
                return message;
            }
        }
    }
    if (const auto slug = moduleWelcomeCandidate()) {
        PresentedMessage message;
        message.id = QStringLiteral("module:") + *slug + QStringLiteral(":welcome");
        message.moduleSlug = *slug;
        message.withWelcome = true;
        return message;
    }
    if (in_.messages) {
        if (const auto& pending = in_.messages->pending();
            pending && pending->content.isEligible(Scheduler::current().wallNow(), in_.appVersion)) {
            PresentedMessage message;
            message.id = pending->id;
            message.card = pending->content;
            message.accountMessage = *pending;
            return message;
        }
    }
    return announcementCandidate(false);
}

bool AccountMessagePresenter::canPresent() const {
    if (!windowReady_ || hasAccountModal_)
        return false;
    if (in_.controller && in_.controller->phase() != DictationSession::Phase::idle)
        return false;
    if (in_.confirm && in_.confirm->request())
        return false;
    return !(in_.gate && in_.gate->isBlocked());
}

bool AccountMessagePresenter::isShowingModuleSetup() const {
    if (!openModuleSetup_ || presentedID_ != openModuleSetup_->id)
        return false;
    const auto candidate = currentCandidate();
    if (!candidate || candidate->id != openModuleSetup_->id)
        return false;
    return !hasAccountModal_ && !(in_.gate && in_.gate->isBlocked());
}

bool AccountMessagePresenter::presentationAllowed() const {
    if (isShowingModuleSetup())
        return true;
    if (!canPresent())
        return false;
    const auto candidate = currentCandidate();
    return (candidate && candidate->requested) || !dismissedThisVisit_;
}

AccountMessagePresenter::Key AccountMessagePresenter::presentationKey() const {
    const auto candidate = currentCandidate();
    Key key;
    if (candidate) {
        key.id = candidate->id;
        key.card = candidate->card;
    }
    key.allowed = presentationAllowed();
    return key;
}

std::optional<PresentedMessage> AccountMessagePresenter::visibleMessage() const {
    if (!presentationAllowed())
        return std::nullopt;
    auto candidate = currentCandidate();
    if (!candidate || presentedID_ != candidate->id)
        return std::nullopt;
    return candidate;
}

bool AccountMessagePresenter::showsCard() const {
    const auto message = visibleMessage();
    return message && message->moduleSlug.isEmpty() && message->card;
}

bool AccountMessagePresenter::showsModuleSetup() const {
    const auto message = visibleMessage();
    return message && !message->moduleSlug.isEmpty();
}

void AccountMessagePresenter::reevaluate() {
    const Key key = presentationKey();
    if (!lastKey_ || *lastKey_ != key) {
        lastKey_ = key;
        startPresentationRun();
    }
    syncViews();
}

void AccountMessagePresenter::startVisitRun() {
    const quint64 run = ++visitRun_;
    windowChecked_ = false;
    if (!windowReady_) {
        dismissedThisVisit_ = false;
        return;
    }
    const auto finish = [self = QPointer(this), run] {
        if (!self || self->visitRun_ != run || !self->windowReady_)
            return;
        self->windowChecked_ = true;
        self->reevaluate();
    };
    if (in_.messages)
        in_.messages->refresh(finish);
    else
        MainQueue::instance().post(finish);
}

void AccountMessagePresenter::startPresentationRun() {
    const quint64 run = ++presentationRun_;
    if (pending_) {
        pending_->cancel();
        pending_.reset();
    }
    if (isShowingModuleSetup())
        return;
    const auto candidate = currentCandidate();
    if (openModuleSetup_ && (!candidate || candidate->id != openModuleSetup_->id))
        openModuleSetup_.reset();
    setPresentedID(std::nullopt);
    if (!presentationAllowed())
        return;
    // Clearing a module setup may have changed the candidate.
    auto current = currentCandidate();
    if (!current)
        return;
    continuePresentation(run, *current);
}

bool AccountMessagePresenter::runStillValid(quint64 run, const PresentedMessage& candidate) const {
    if (run != presentationRun_ || !presentationAllowed())
        return false;
    const auto current = currentCandidate();
    return current && current->id == candidate.id;
}

void AccountMessagePresenter::continuePresentation(quint64 run, PresentedMessage candidate) {
    const bool insertionPending = in_.controller && in_.controller->isInsertionPending();
    if (!insertionPending && !runStillValid(run, candidate))
        return;
    // A message waits while a dictation's text is on its way, and while a button is held: laid
    // over the window then, it would take the click in progress from the content under it (the
    // click that brought the window back, say).
    if (insertionPending || QGuiApplication::mouseButtons() != Qt::NoButton) {
        pending_ = Scheduler::current().after(
            MainQueue::instance(), kInsertionPoll,
            [self = QPointer(this), run, candidate] {
                if (!self || !self->runStillValid(run, candidate))
                    return;
                self->continuePresentation(run, candidate);
            },
            TimeBase::Continuous);
        return;
    }
    if (!candidate.moduleSlug.isEmpty())
        openModuleSetup_ = candidate;
    setPresentedID(candidate.id);
    // The key holds its value: what this run set leaves the candidate and permission as they were.
    lastKey_ = presentationKey();
    if (!candidate.card)
        return;
    const auto endsAt = parseAnnouncementDate(
        candidate.card->endsAt ? std::optional<QStringView>(*candidate.card->endsAt) : std::nullopt);
    if (!endsAt)
        return;
    const auto now = Scheduler::current().wallNow();
    const Duration wait =
        *endsAt > now ? std::chrono::duration_cast<Duration>(*endsAt - now) : Duration::zero();
    pending_ = Scheduler::current().after(
        MainQueue::instance(), wait,
        [self = QPointer(this), run] {
            if (!self || self->presentationRun_ != run)
                return;
            self->setPresentedID(std::nullopt);
        },
        TimeBase::Wall);
}

void AccountMessagePresenter::setPresentedID(std::optional<QString> id) {
    if (presentedID_ == id)
        return;
    presentedID_ = std::move(id);
    syncViews();
}

void AccountMessagePresenter::syncViews() {
    const auto message = visibleMessage();
    // The announcement card: a fresh model for every message shown.
    const std::optional<QString> cardFor =
        message && message->moduleSlug.isEmpty() && message->card ? std::optional(message->id) : std::nullopt;
    const std::optional<QString> setupFor =
        message && !message->moduleSlug.isEmpty() ? std::optional(message->id) : std::nullopt;
    if (cardFor != cardFor_) {
        cardFor_ = cardFor;
        // The old card may be the one whose button is being handled.
        if (cardModel_)
            cardModel_.release()->deleteLater();
        if (cardFor) {
            const bool preview =
                message->accountMessage && message->accountMessage->kind == u"announcement_preview";
            cardModel_ = std::make_unique<AnnouncementCardModel>(*message->card, preview, in_.images);
            const PresentedMessage shown = *message;
            QObject::connect(cardModel_.get(), &AnnouncementCardModel::dismissed, this,
                             [self = QPointer(this), shown] {
                                 if (self)
                                     self->dismissPresented(shown);
                             });
            QObject::connect(cardModel_.get(), &AnnouncementCardModel::actionTriggered, this,
                             [self = QPointer(this), shown](const AnnouncementCard::Page& page) {
                                 if (self)
                                     self->performPageAction(page, shown);
                             });
        }
    }
    if (setupFor != setupFor_) {
        setupFor_ = setupFor;
        if (setupFor) {
            setupShown_ = *message;
            setup_.show(setupShown_->moduleSlug, setupShown_->withWelcome);
        } else {
            setupShown_.reset();
            setup_.hide();
        }
    }
    Q_EMIT visibleChanged();
}

void AccountMessagePresenter::dismissPresented(const PresentedMessage& message) {
    dismissedThisVisit_ = true;
    setPresentedID(std::nullopt);
    if (message.accountMessage) {
        if (in_.messages)
            in_.messages->acknowledgeCurrent(*message.accountMessage);
    } else if (message.card && in_.messages) {
        in_.messages->dismissAnnouncement(message.card->id);
    }
    reevaluate();
}

void AccountMessagePresenter::performPageAction(const AnnouncementCard::Page& page,
                                                const PresentedMessage& message) {
    dismissPresented(message);
    if (page.action == u"account") {
        if (in_.router) {
            in_.router->setSettingsCategory(std::nullopt);
            in_.router->setSelectedTab(MainDestination::konto);
        }
    } else if (page.action == u"url") {
        if (const auto url = AnnouncementCard::httpsURL(page.url))
            opener_.openExternal(*url);
    }
}

void AccountMessagePresenter::moduleSetupClosed() {
    if (auto shown = std::exchange(setupShown_, std::nullopt))
        closeModuleSetup(*shown);
}

void AccountMessagePresenter::closeModuleSetup(const PresentedMessage& message) {
    if (message.moduleSlug.isEmpty())
        return;
    if (in_.defaults)
        in_.defaults->setBool(detail_AccountMessagePresenter::welcomeKey(message.moduleSlug), true);
    if (in_.router) {
        if (const auto& request = in_.router->moduleSetupRequest();
            request && request->slug == message.moduleSlug)
            in_.router->clearModuleSetupRequest();
    }
    openModuleSetup_.reset();
    dismissedThisVisit_ = true;
    setPresentedID(std::nullopt);
    reevaluate();
}

} // namespace zv
