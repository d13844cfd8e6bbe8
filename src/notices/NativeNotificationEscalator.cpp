#include "notices/NativeNotificationEscalator.h"

#include "foundation/MainQueue.h"
#include "platform/workspace/Workspace.h"

#include <QCoreApplication>

namespace zv {

namespace detail_NativeNotificationEscalator {

QString tr(const char* text) {
    return QCoreApplication::translate("NativeNotificationEscalator", text);
}

bool permits(NotificationAuthorization status) {
    return status == NotificationAuthorization::authorized ||
           status == NotificationAuthorization::provisional;
}

} // namespace detail_NativeNotificationEscalator

NativeNotificationEscalator::NativeNotificationEscalator(std::shared_ptr<Notifications> centre,
                                                         Workspace* workspace,
                                                         const AgentNotificationGate& agentGate)
    : centre_(std::move(centre)), workspace_(workspace), agentGate_(agentGate) {
    if (workspace) {
        connect(workspace, &Workspace::screenLocked, this, &NativeNotificationEscalator::screenDidLock);
        connect(workspace, &Workspace::screenUnlocked, this, &NativeNotificationEscalator::screenDidUnlock);
        connect(workspace, &Workspace::screensDidSleep, this, &NativeNotificationEscalator::displaysDidSleep);
        connect(workspace, &Workspace::screensDidWake, this, &NativeNotificationEscalator::displaysDidWake);
    }
    if (centre_) {
        connect(centre_.get(), &Notifications::clicked, this, &NativeNotificationEscalator::handleClick);
        centre_->setPresenter(this);
    }
}

NativeNotificationEscalator::~NativeNotificationEscalator() {
    if (centre_ && centre_->presenter() == this)
        centre_->setPresenter(nullptr);
}

bool NativeNotificationEscalator::programInFront() const {
    if (!workspace_)
        return false;
    const std::optional<RunningApplication> front = workspace_->frontmostApplication();
    return front && front->pid == workspace_->ownPid();
}

bool NativeNotificationEscalator::eligible(const NotificationEvent& e) {
    if (!std::holds_alternative<NotificationUntilAction>(e.persistence))
        return false;
    return e.lifecycle == NotificationLifecycle::actionRequired ||
           e.lifecycle == NotificationLifecycle::terminal || e.severity == NotificationSeverity::blocking;
}

NotificationRequest NativeNotificationEscalator::noticeRequest(const QUuid& id) {
    NotificationRequest r;
    r.identifier = identifier(id);
    r.title =
        QCoreApplication::translate("NativeNotificationEscalator", "Ein Diktat braucht deine Aufmerksamkeit");
    r.category = QStringLiteral("dictation");
    return r;
}

// ---- Presence ----

void NativeNotificationEscalator::becameAway() {
    escalateOpen();
}

void NativeNotificationEscalator::screenDidLock() {
    const bool wasAway = userAway();
    screenLocked_ = true;
    if (!wasAway)
        becameAway();
}

void NativeNotificationEscalator::displaysDidSleep() {
    const bool wasAway = userAway();
    displayAsleep_ = true;
    if (!wasAway)
        becameAway();
}

void NativeNotificationEscalator::screenDidUnlock() {
    screenLocked_ = false;
}

void NativeNotificationEscalator::displaysDidWake() {
    displayAsleep_ = false;
}

// ---- Notices ----

void NativeNotificationEscalator::consider(const NotificationEvent& event) {
    if (!eligible(event)) {
        if (openEligible_.contains(event.id))
            retract(event.id);
        return;
    }
    requestAuthorizationOnce();
    openEligible_.insert(event.id);
    if (!userAway())
        return;
    if (escalated_.contains(event.id) || inFlight_.contains(event.id))
        return;
    inFlight_.insert(event.id);
    deliveryCheck(event.id);
}

void NativeNotificationEscalator::escalateOpen() {
    const QSet<QUuid> snapshot = openEligible_;
    for (const QUuid& id : snapshot) {
        if (escalated_.contains(id) || inFlight_.contains(id))
            continue;
        inFlight_.insert(id);
        deliveryCheck(id);
    }
}

void NativeNotificationEscalator::deliveryCheck(const QUuid& id) {
    if (!centre_)
        return;
    const QPointer<NativeNotificationEscalator> self(this);
    centre_->authorizationStatus([self, id](NotificationAuthorization status) {
        if (!self)
            return;
        if (detail_NativeNotificationEscalator::permits(status))
            return self->decide(id);
        if (status != NotificationAuthorization::notDetermined)
            return;
        self->centre_->requestAuthorization([self, id](bool granted) {
            if (self && granted)
                self->decide(id);
        });
    });
}

void NativeNotificationEscalator::decide(const QUuid& id) {
    if (!openEligible_.contains(id) || !userAway() || escalated_.contains(id)) {
        inFlight_.remove(id);
        return;
    }
    const QPointer<NativeNotificationEscalator> self(this);
    centre_->add(noticeRequest(id), [self, id](bool ok) {
        if (self)
            self->posted(id, ok);
    });
}

void NativeNotificationEscalator::posted(const QUuid& id, bool ok) {
    inFlight_.remove(id);
    if (!ok)
        return;
    if (openEligible_.contains(id) && userAway()) {
        escalated_.insert(id);
        return;
    }
    centre_->removePending({identifier(id)});
    centre_->removeDelivered({identifier(id)});
}

void NativeNotificationEscalator::retract(const QUuid& id) {
    openEligible_.remove(id);
    inFlight_.remove(id);
    if (!centre_)
        return;
    centre_->removePending({identifier(id)});
    centre_->removeDelivered({identifier(id)});
}

void NativeNotificationEscalator::retractAll() {
    QStringList identifiers;
    for (const QUuid& id : std::as_const(openEligible_))
        identifiers << identifier(id);
    if (!identifiers.isEmpty() && centre_) {
        centre_->removePending(identifiers);
        centre_->removeDelivered(identifiers);
    }
    openEligible_.clear();
    inFlight_.clear();
    escalated_.clear();
}

// ---- Agent items ----

void NativeNotificationEscalator::notifyAgentItem(const QUuid& itemID, const NotificationRequest& request) {
    if (!centre_)
        return;
    const QPointer<NativeNotificationEscalator> self(this);
    auto goOn = [self, request, itemID] {
        if (!self)
            return;
        if (self->agentGate_.agentNotificationsMuted())
            return;
        if (self->agentGate_.agentItemStillNotifiable(itemID))
            self->centre_->add(request, {});
    };
    centre_->authorizationStatus([self, goOn](NotificationAuthorization status) {
        if (!self)
            return;
        if (detail_NativeNotificationEscalator::permits(status))
            return goOn();
        if (status == NotificationAuthorization::notDetermined)
            self->centre_->requestAuthorization([goOn](bool granted) {
                if (granted)
                    goOn();
            });
    });
}

void NativeNotificationEscalator::requestAuthorizationOnce() {
    if (authorizationRequested_ || !centre_)
        return;
    authorizationRequested_ = true;
    centre_->requestAuthorization([](bool) {});
}

void NativeNotificationEscalator::withdraw(const QList<QUuid>& itemIDs) {
    if (itemIDs.isEmpty() || !centre_)
        return;
    QStringList identifiers;
    for (const QUuid& id : itemIDs)
        identifiers << identifier(id);
    centre_->removeDelivered(identifiers);
    centre_->removePending(identifiers);
}

// ---- Clicks ----

void NativeNotificationEscalator::handleClick(const QString&, const QVariantMap& userInfo) {
    const QVariant value = userInfo.value(QString::fromLatin1(kAgentItemKey));
    if (value.typeId() == QMetaType::QString) {
        const QUuid item = QUuid::fromString(value.toString());
        if (!item.isNull()) {
            if (agentClicksDelivered_)
                Q_EMIT agentItemOpenRequested(item);
            else
                pendingAgentItem_ = item;
            return;
        }
    }
    if (noticeClicksDelivered_)
        Q_EMIT openRequested();
    else
        pendingOpen_ = true;
}

bool NativeNotificationEscalator::presents(const NotificationRequest& request) const {
    return !programInFront() || presentsWhileFrontmost(request.category);
}

bool NativeNotificationEscalator::presentsWhileFrontmost(const QString& category) const {
    if (category == QLatin1String("agent"))
        return !agentGate_.agentNotificationsMuted();
    return userAway();
}

} // namespace zv
