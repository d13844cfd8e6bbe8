#include "notices/NotificationReporter.h"

#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "notices/NativeNotificationEscalator.h"

#include <QPointer>

#include <algorithm>
#include <chrono>

namespace zv {

namespace detail_NotificationReporter {

double seconds(Duration d) {
    return std::chrono::duration<double>(d).count();
}

Duration fromSeconds(double s) {
    return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(s));
}

} // namespace detail_NotificationReporter

NotificationReporter::NotificationReporter(NoticePanelPresenter& presenter,
                                           NativeNotificationEscalator& escalator, bool appliesReadingTime)
    : presenter_(presenter), escalator_(escalator), appliesReadingTime_(appliesReadingTime) {
    connect(&presenter_, &NoticePanelPresenter::hoverChanged, this, &NotificationReporter::setHover);
    connect(&presenter_, &NoticePanelPresenter::performRequested, this, &NotificationReporter::performAction);
    connect(&presenter_, &NoticePanelPresenter::selectRequested, this, &NotificationReporter::select);
    connect(&presenter_, &NoticePanelPresenter::dismissRequested, this, [this](const QUuid& id) {
        if (!actionInFlight_)
            dismiss(id);
    });
}

NotificationReporter::~NotificationReporter() {
    if (expiryWork_)
        expiryWork_->cancel();
}

Duration NotificationReporter::now() const {
    return Scheduler::current().clock().uptime();
}

QString NotificationReporter::noticeKey(const NotificationEvent& e) {
    return toRaw(e.rootCause) + QLatin1Char('/') + toRaw(e.kind);
}

bool NotificationReporter::inConnectionGroup(NotificationRootCause c) {
    using C = NotificationRootCause;
    switch (c) {
    case C::offline:
    case C::connectBlocked:
    case C::connectionDropped:
    case C::capacityBusy:
    case C::tooManyDictations:
    case C::speechProblem:
    case C::serviceDisrupted:
        return true;
    default:
        return false;
    }
}

std::vector<NotificationEvent> NotificationReporter::events() const {
    std::vector<NotificationEvent> out;
    for (const Entry& e : entries_)
        out.push_back(e.event);
    return out;
}

// ---- Reports ----

void NotificationReporter::report(NotificationEvent event, bool select) {
    // 1. Reading time.
    std::optional<double> duration;
    if (auto* a = std::get_if<NotificationAutoDismiss>(&event.persistence)) {
        if (appliesReadingTime_)
            a->seconds = std::max(a->seconds, event.readingTime());
        duration = a->seconds;
    }
    // 2. Dictation scope.
    if (event.dictationID) {
        // A notice about text that could be lost is kept even when no dictation is running.
        if (!activeDictation_) {
            if (!event.dataAtRisk)
                return;
        } else if (*event.dictationID != activeDictation_->id && !event.dataAtRisk)
            return;
        else if (activeDictation_->draining && event.lifecycle == NotificationLifecycle::inProgress)
            return;
    }
    // 3.
    const Duration t = now();
    ++revision_;
    // 4. Supersede.
    if (!event.supersedes.empty()) {
        bool removed = false;
        std::vector<QUuid> superseded;
        for (const Entry& e : entries_)
            if (!e.event.dataAtRisk && std::find(event.supersedes.begin(), event.supersedes.end(),
                                                 e.event.id) != event.supersedes.end())
                superseded.push_back(e.event.id);
        removeEntries(superseded, removed);
    }
    // 5. Target.
    auto target = std::find_if(entries_.begin(), entries_.end(),
                               [&](const Entry& e) { return e.event.id == event.id; });
    if (target == entries_.end() && !event.dataAtRisk &&
        event.rootCause != NotificationRootCause::dictionaryLearned) {
        const QString key = noticeKey(event);
        target = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
            return !e.event.dataAtRisk && e.event.rootCause != NotificationRootCause::dictionaryLearned &&
                   noticeKey(e.event) == key;
        });
    }
    NotificationEvent stored;
    if (target != entries_.end()) {
        // 6. Update in place.
        event.id = target->event.id;
        target->event = event;
        target->touchedAt = t;
        target->revision = revision_;
        target->deadline.reset();
        target->pausedRemaining = duration;
        stored = target->event;
    } else {
        // 7. New entry.
        Entry e;
        e.event = event;
        e.firstSeen = t;
        e.touchedAt = t;
        e.revision = revision_;
        if (duration && *duration > 0)
            e.pausedRemaining = duration;
        entries_.push_back(std::move(e));
        stored = event;
    }
    // 8.
    escalator_.consider(stored);
    // 9.
    if (select) {
        selectedID_ = stored.id;
        hoveredID_.reset();
    }
    refresh();
}

// ---- Order ----

bool NotificationReporter::precedes(const Entry& a, const Entry& b) const {
    if (a.event.id == b.event.id)
        return false;
    const std::optional<QUuid> pinned =
        actionInFlight_ ? std::optional(actionInFlight_->eventID) : selectedID_;
    if (pinned) {
        if (a.event.id == *pinned)
            return true;
        if (b.event.id == *pinned)
            return false;
    }
    if (a.event.severity != b.event.severity)
        return a.event.severity > b.event.severity;
    auto ofActive = [&](const Entry& e) {
        return activeDictation_ && e.event.dictationID && *e.event.dictationID == activeDictation_->id;
    };
    if (ofActive(a) != ofActive(b))
        return ofActive(a);
    return a.touchedAt > b.touchedAt;
}

// ---- Timers ----

void NotificationReporter::pause(Entry& e, Duration t) {
    if (!e.deadline)
        return;
    e.pausedRemaining = std::max(0.0, detail_NotificationReporter::seconds(*e.deadline - t));
    e.deadline.reset();
}

void NotificationReporter::resume(Entry& e, Duration t) {
    if (!e.pausedRemaining)
        return;
    e.deadline = t + detail_NotificationReporter::fromSeconds(*e.pausedRemaining);
    e.pausedRemaining.reset();
}

void NotificationReporter::refresh() {
    if (entries_.empty()) {
        scheduleExpiry();
        presenter_.hide();
        return;
    }
    std::vector<Entry*> sorted;
    for (Entry& e : entries_)
        sorted.push_back(&e);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [this](const Entry* a, const Entry* b) { return precedes(*a, *b); });
    Entry& front = *sorted.front();
    const Duration t = now();
    for (Entry* e : sorted) {
        const bool runs = e == &front && hoveredID_ != e->event.id &&
                          !(actionInFlight_ && actionInFlight_->eventID == e->event.id);
        if (runs)
            resume(*e, t);
        else
            pause(*e, t);
    }
    scheduleExpiry();

    NotificationStackView view;
    view.expanded = front.event;
    for (std::size_t i = 1; i < sorted.size(); ++i)
        (i <= 2 ? view.compact : view.overflow).push_back(sorted[i]->event);
    if (front.pausedRemaining)
        view.autoDismissRemaining = front.pausedRemaining;
    else if (front.deadline)
        view.autoDismissRemaining = std::max(0.0, detail_NotificationReporter::seconds(*front.deadline - t));
    if (actionInFlight_)
        view.performingActionID = actionInFlight_->action;
    const QUuid frontID = front.event.id;
    const bool hasTimer = view.autoDismissRemaining.has_value();
    const NotificationEvent frontEvent = front.event;
    presenter_.show(std::move(view));
    if (hasTimer)
        setHover(frontID, presenter_.isMouseOverExpandedCard(frontEvent));
}

void NotificationReporter::setHover(const QUuid& id, bool hovering) {
    auto it =
        std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.event.id == id; });
    if (it == entries_.end())
        return;
    const Duration t = now();
    if (hovering) {
        hoveredID_ = id;
        if (it->deadline) {
            pause(*it, t);
            scheduleExpiry();
        }
        return;
    }
    if (hoveredID_ == id)
        hoveredID_.reset();
    const auto front = std::min_element(entries_.begin(), entries_.end(),
                                        [this](const Entry& a, const Entry& b) { return precedes(a, b); });
    const bool isFront = front != entries_.end() && front->event.id == id;
    if (isFront && !(actionInFlight_ && actionInFlight_->eventID == id) && it->pausedRemaining) {
        resume(*it, t);
        scheduleExpiry();
    }
}

void NotificationReporter::scheduleExpiry() {
    if (expiryWork_) {
        expiryWork_->cancel();
        expiryWork_.reset();
    }
    std::optional<Duration> earliest;
    for (const Entry& e : entries_)
        if (e.deadline && (!earliest || *e.deadline < *earliest))
            earliest = e.deadline;
    if (!earliest)
        return;
    const Duration delay = std::max(Duration::zero(), *earliest - now());
    const QPointer<NotificationReporter> self(this);
    expiryWork_ = Scheduler::current().after(MainQueue::instance(), delay, [self] {
        if (self)
            self->expire();
    });
}

void NotificationReporter::expire() {
    const Duration cutoff = now() + std::chrono::milliseconds(20);
    bool removed = false;
    std::vector<QUuid> due;
    for (const Entry& e : entries_)
        if (e.deadline && *e.deadline <= cutoff)
            due.push_back(e.event.id);
    removeEntries(due, removed);
    if (!removed)
        scheduleExpiry();
    else
        refresh();
}

// ---- Actions and selection ----

void NotificationReporter::performAction(const NotificationEvent& event, const NotificationAction& action) {
    if (actionInFlight_)
        return;
    actionInFlight_ = ActionInFlight{event.id, action.id};
    refresh();
    const quint64 generation = ++actionGeneration_;
    const QPointer<NotificationReporter> self(this);
    const QUuid eventID = event.id;
    auto finished = [self, generation, eventID](bool succeeded) {
        if (!self || self->actionGeneration_ != generation || !self->actionInFlight_)
            return;
        self->actionInFlight_.reset();
        if (succeeded)
            self->dismiss(eventID);
        else
            self->refresh();
    };
    // The action starts as its own main-thread task, after this click has been handled.
    MainQueue::instance().async([self, perform = action.perform, finished, generation] {
        if (!self || self->actionGeneration_ != generation)
            return;
        if (!perform)
            return finished(false);
        perform(finished);
    });
}

void NotificationReporter::select(const QUuid& id) {
    if (actionInFlight_)
        return;
    selectedID_ = id;
    hoveredID_.reset();
    refresh();
}

// ---- Removals ----

void NotificationReporter::removeEntries(const std::vector<QUuid>& gone, bool& removed) {
    std::erase_if(entries_, [&](const Entry& e) {
        return std::find(gone.begin(), gone.end(), e.event.id) != gone.end();
    });
    for (const QUuid& id : gone)
        escalator_.retract(id);
    removed = removed || !gone.empty();
}

void NotificationReporter::dismiss(const QUuid& id) {
    if (selectedID_ == id)
        selectedID_.reset();
    if (hoveredID_ == id)
        hoveredID_.reset();
    std::erase_if(entries_, [&](const Entry& e) { return e.event.id == id; });
    escalator_.retract(id);
    refresh();
}

void NotificationReporter::clearConnectionNotices(std::optional<quint64> revision) {
    const quint64 upTo = revision.value_or(revision_);
    bool removed = false;
    std::vector<QUuid> connection;
    for (const Entry& e : entries_)
        if (inConnectionGroup(e.event.rootCause) && !e.event.dataAtRisk && e.revision <= upTo)
            connection.push_back(e.event.id);
    removeEntries(connection, removed);
    refresh();
}

void NotificationReporter::resolveKind(const QString& key) {
    bool removed = false;
    std::vector<QUuid> ofKind;
    for (const Entry& e : entries_)
        if (noticeKey(e.event) == key)
            ofKind.push_back(e.event.id);
    removeEntries(ofKind, removed);
    if (removed)
        refresh();
}

void NotificationReporter::dictationReset(const std::optional<QUuid>& dictationID) {
    bool removed = false;
    std::vector<QUuid> others;
    for (const Entry& e : entries_)
        if (e.event.lifecycle == NotificationLifecycle::inProgress && e.event.dictationID != dictationID)
            others.push_back(e.event.id);
    removeEntries(others, removed);
    if (dictationID)
        activeDictation_ = ActiveDictation{*dictationID, false};
    else
        activeDictation_.reset();
    refresh();
}

void NotificationReporter::dictationEnded(const std::optional<QUuid>& dictationID) {
    bool removed = false;
    std::vector<QUuid> ended;
    for (const Entry& e : entries_)
        if (e.event.lifecycle == NotificationLifecycle::inProgress && e.event.dictationID == dictationID)
            ended.push_back(e.event.id);
    removeEntries(ended, removed);
    if (activeDictation_ && dictationID && activeDictation_->id == *dictationID &&
        !activeDictation_->draining)
        activeDictation_->draining = true;
    if (removed)
        refresh();
}

void NotificationReporter::clearAll() {
    ++actionGeneration_;
    actionInFlight_.reset();
    for (const Entry& e : entries_)
        escalator_.retract(e.event.id);
    entries_.clear();
    activeDictation_.reset();
    selectedID_.reset();
    hoveredID_.reset();
    if (expiryWork_) {
        expiryWork_->cancel();
        expiryWork_.reset();
    }
    escalator_.retractAll();
    presenter_.hide();
}

bool NotificationReporter::contains(const QUuid& id, NotificationRootCause cause) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return e.event.id == id && e.event.rootCause == cause; });
}

bool NotificationReporter::hasUnconfirmedInsert() const {
    return std::any_of(entries_.begin(), entries_.end(), [](const Entry& e) {
        return e.event.rootCause == NotificationRootCause::insertUnconfirmed;
    });
}

} // namespace zv
