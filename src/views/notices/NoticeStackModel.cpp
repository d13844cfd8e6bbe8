#include "views/notices/NoticeStackModel.h"

#include "components/ButtonStyle.h"

#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"

#include <QPointer>
#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace zv {

namespace detail_NoticeStackModel {

QString idText(const QUuid& id) {
    return id.toString(QUuid::WithoutBraces);
}

} // namespace detail_NoticeStackModel

NoticeStackModel::NoticeStackModel(NotificationStackView view, QObject* parent)
    : QObject(parent), view_(std::move(view)) {
    if (!ringVisible())
        return;
    ringNow_ = ringRemaining();
    const QPointer<NoticeStackModel> self(this);
    ticker_ = Scheduler::current().every(MainQueue::instance(), std::chrono::milliseconds(50),
                                         std::chrono::milliseconds(5), [self] {
                                             if (self)
                                                 self->tick();
                                         });
}

NoticeStackModel::~NoticeStackModel() {
    ticker_.cancel();
}

void NoticeStackModel::tick() {
    if (hovered_ || ringNow_ <= 0)
        return;
    ringNow_ = std::max(0.0, ringNow_ - 0.05);
    Q_EMIT ringTicked();
}

QString NoticeStackModel::icon() const {
    return toRaw(view_.expanded.iconName);
}

QString NoticeStackModel::body() const {
    if (auto* b = std::get_if<NotificationBodyText>(&view_.expanded.payload))
        return b->text;
    return {};
}

bool NoticeStackModel::titleOnly() const {
    return !view_.expanded.detail && body().isEmpty() && view_.expanded.actions.empty();
}

QVariantList NoticeStackModel::actions() const {
    std::vector<NotificationAction> sorted = view_.expanded.actions;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const NotificationAction& a, const NotificationAction& b) {
                         return a.style == NotificationAction::Style::primary &&
                                b.style == NotificationAction::Style::secondary;
                     });
    QVariantList out;
    for (const NotificationAction& a : sorted) {
        int variant = ZVButtonStyle::Quiet;
        if (a.style == NotificationAction::Style::primary)
            variant = raised() ? ZVButtonStyle::Prominent : ZVButtonStyle::Neutral;
        out << QVariantMap{{QStringLiteral("id"), detail_NoticeStackModel::idText(a.id)},
                           {QStringLiteral("label"), a.label},
                           {QStringLiteral("variant"), variant},
                           {QStringLiteral("performing"), view_.performingActionID == a.id}};
    }
    return out;
}

bool NoticeStackModel::ringVisible() const {
    return ringTtl() > 0 && view_.autoDismissRemaining.has_value();
}

double NoticeStackModel::ringTtl() const {
    if (auto* a = std::get_if<NotificationAutoDismiss>(&view_.expanded.persistence))
        return a->seconds;
    return 0;
}

double NoticeStackModel::ringRemaining() const {
    return ringStart(view_.autoDismissRemaining.value_or(0), ringTtl());
}

double NoticeStackModel::ringStart(double remaining, double ttl) {
    if (!std::isfinite(remaining))
        return 0;
    return std::max(0.0, std::min(remaining, ttl));
}

double NoticeStackModel::ringFraction(double remaining, double ttl) {
    if (!(ttl > 0))
        return 0;
    const double f = remaining / ttl;
    if (std::isnan(f))
        return 0;
    return std::clamp(f, 0.0, 1.0);
}

QVariantList NoticeStackModel::compact() const {
    QVariantList out;
    for (const NotificationEvent& e : view_.compact)
        out << QVariantMap{{QStringLiteral("id"), detail_NoticeStackModel::idText(e.id)},
                           {QStringLiteral("title"), e.title.value_or(QString())},
                           {QStringLiteral("icon"), toRaw(e.iconName)}};
    return out;
}

QVariantList NoticeStackModel::overflow() const {
    QVariantList out;
    for (const NotificationEvent& e : view_.overflow)
        out << QVariantMap{{QStringLiteral("id"), detail_NoticeStackModel::idText(e.id)},
                           {QStringLiteral("title"), e.title.value_or(QString())}};
    return out;
}

QString NoticeStackModel::overflowLabel() const {
    return tr("+%1 weitere").arg(qlonglong(view_.overflow.size()));
}

void NoticeStackModel::perform(const QString& actionID) {
    const QUuid id = QUuid::fromString(actionID);
    for (const NotificationAction& a : view_.expanded.actions)
        if (a.id == id)
            return Q_EMIT performRequested(view_.expanded, a);
}

void NoticeStackModel::closeFront() {
    Q_EMIT dismissRequested(view_.expanded.id);
}

void NoticeStackModel::select(const QString& id) {
    Q_EMIT selectRequested(QUuid::fromString(id));
}

void NoticeStackModel::dismiss(const QString& id) {
    Q_EMIT dismissRequested(QUuid::fromString(id));
}

void NoticeStackModel::setHovered(bool hovered) {
    hovered_ = hovered;
    Q_EMIT hoverChanged(view_.expanded.id, hovered);
}

} // namespace zv
