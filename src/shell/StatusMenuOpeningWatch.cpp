// The status menu's opening watch. A menu opened while the application is an inactive regular
// application may stay behind other windows; the watch finds such an opening, closes the menu
// and opens it once more with the application as an accessory for the duration. It also repairs
// its state when the close report never arrives, and gives up a reopen that does not happen.
// Counters stand in for cancelling timers: a timer that finds another number does nothing.

#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "shell/AppDelegate.h"
#include "shell/StatusMenu.h"
#include "stores/AccountStore.h"

namespace zv {

void MenuBarController::logApp(const QString& event, const DiagFields& fields) {
    Q_EMIT appLogged(event, fields);
    ZVDiag::shared().log(DiagCategory::app, event, fields);
}

bool MenuBarController::isStatusMenu() const {
    return appDelegate && appDelegate->statusItem() && appDelegate->statusItem()->exists();
}

void MenuBarController::menuWillOpen() {
    if (!isStatusMenu())
        return;
    if (!zweiterVersuch && isReady() && account)
        account->refreshUsage();
    menueOffen = true;
    ++oeffnungsNummer;
    if (pruefTimer_) {
        pruefTimer_->cancel();
        pruefTimer_.reset();
    }
    if (zweiterVersuch)
        return;
    pruefTimer_ = Scheduler::current().after(MainQueue::instance(), kProbeDelay,
                                             [self = QPointer<MenuBarController>(this)] {
                                                 if (!self)
                                                     return;
                                                 self->pruefTimer_.reset();
                                                 self->probeMenuVisibility();
                                             });
}

void MenuBarController::menuDidEndTracking() {
    if (!isStatusMenu())
        return;
    Scheduler::current().after(MainQueue::instance(), kCloseCheckDelay,
                               [self = QPointer<MenuBarController>(this), opening = oeffnungsNummer] {
                                   if (!self || self->oeffnungsNummer != opening || !self->menueOffen)
                                       return;
                                   self->logApp(QStringLiteral("statusmenu_close_missed"));
                                   self->handleMenuClosed();
                               });
}

void MenuBarController::probeMenuVisibility() {
    Activation* activation = appDelegate ? appDelegate->activation() : nullptr;
    if (!activation || activation->isActive() || activation->policy() != ActivationPolicy::regular)
        return;
    if (zweiterVersuch || !menueOffen)
        return;
    StatusItem* item = appDelegate->statusItem();
    const std::vector<bool> windows = item ? item->ownPopUpMenuWindowsOnScreen() : std::vector<bool>{};
    if (windows.empty() || std::find(windows.begin(), windows.end(), true) != windows.end())
        return;
    logApp(QStringLiteral("statusmenu_hidden_reopen"),
           {{QStringLiteral("n"), QString::number(windows.size())}});
    neuOeffnenAnstehend = true;
    item->cancelTracking();
}

void MenuBarController::handleMenuClosed() {
    if (!menueOffen)
        return;
    menueOffen = false;
    if (pruefTimer_) {
        pruefTimer_->cancel();
        pruefTimer_.reset();
    }
    if (neuOeffnenAnstehend) {
        neuOeffnenAnstehend = false;
        zweiterVersuch = true;
        const int attempt = ++versuchsNummer;
        if (appDelegate && !appDelegate->statusMenuTransient()) {
            appDelegate->setStatusMenuTransient(true);
            appDelegate->applyActivationPolicy(false);
        }
        Scheduler::current().after(MainQueue::instance(), kReopenDelay,
                                   [self = QPointer<MenuBarController>(this), attempt] {
                                       if (self)
                                           self->attemptReopen(attempt);
                                   });
    } else if (zweiterVersuch) {
        zweiterVersuch = false;
        endTransient();
    }
}

void MenuBarController::endTransient() {
    if (appDelegate && appDelegate->statusMenuTransient()) {
        appDelegate->setStatusMenuTransient(false);
        appDelegate->applyActivationPolicy(false);
    }
}

void MenuBarController::attemptReopen(int attempt) {
    if (versuchsNummer != attempt || menueOffen)
        return;
    Activation* activation = appDelegate ? appDelegate->activation() : nullptr;
    const ActivationPolicy policy = activation ? activation->policy() : ActivationPolicy::unknown;
    if (zweiterVersuch && appDelegate && appDelegate->statusMenuTransient()) {
        if (policy == ActivationPolicy::accessory) {
            Scheduler::current().after(MainQueue::instance(), kReopenCheckDelay,
                                       [self = QPointer<MenuBarController>(this), attempt] {
                                           if (self)
                                               self->checkReopenHappened(attempt);
                                       });
            StatusItem* item = appDelegate->statusItem();
            if (item && item->hasButton())
                item->performClick();
            return;
        }
        const QString word = policy == ActivationPolicy::regular      ? QStringLiteral("regular")
                             : policy == ActivationPolicy::prohibited ? QStringLiteral("prohibited")
                                                                      : QStringLiteral("unbekannt");
        logApp(QStringLiteral("statusmenu_reopen_skipped"), {{QStringLiteral("ist"), word}});
    }
    zweiterVersuch = false;
    endTransient();
}

void MenuBarController::checkReopenHappened(int attempt) {
    if (versuchsNummer != attempt || !zweiterVersuch || menueOffen)
        return;
    logApp(QStringLiteral("statusmenu_reopen_reset"));
    zweiterVersuch = false;
    endTransient();
}

void MenuBarController::cancelPendingReopen() {
    neuOeffnenAnstehend = false;
    ++versuchsNummer;
    if (!menueOffen)
        zweiterVersuch = false;
}

} // namespace zv
