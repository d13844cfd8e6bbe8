#include "components/SettingsRowItem.h"

#include "components/ComposedItem.h"
#include "components/Env.h"
#include "components/SettingMarks.h"
#include "components/TextStyle.h"
#include "foundation/MainQueue.h"

#include <QAccessible>
#include <QMetaProperty>

#include <algorithm>
#include <functional>

namespace zv {

namespace detail_SettingsRowItem {

constexpr qreal inset = 12;

// The union of the children's rectangles, as `childrenRect` gives it.
QRectF childrenBounds(const QQuickItem* item) {
    const QList<QQuickItem*> children = item->childItems();
    if (children.isEmpty())
        return {};
    qreal left = children.first()->x(), top = children.first()->y();
    qreal right = left + children.first()->width(), bottom = top + children.first()->height();
    for (const QQuickItem* child : children) {
        left = std::min(left, child->x());
        top = std::min(top, child->y());
        right = std::max(right, child->x() + child->width());
        bottom = std::max(bottom, child->y() + child->height());
    }
    return QRectF(left, top, right - left, bottom - top);
}

// Title, a flexible space of at least 16 with 24 on each side, control: the subtitle wraps in the
// room left of the control, at most 600.
qreal subtitleWidth(qreal rowWidth, qreal slotWidth) {
    return std::min<qreal>(600, std::max<qreal>(0, rowWidth - 24 - slotWidth - 64));
}

} // namespace detail_SettingsRowItem

ZVSettingsRow::ZVSettingsRow(QQuickItem* parent) : QQuickItem(parent) {
    slot_ = new QQuickItem(this);
    setImplicitSize(88, 48);
}

ZVSettingsRow::~ZVSettingsRow() = default;

void ZVSettingsRow::setTitle(const QString& title) {
    if (title_ == title)
        return;
    title_ = title;
    if (titleText_)
        titleText_->setProperty("text", title_);
    if (isComponentComplete())
        nameControlsWhenActive();
    Q_EMIT titleChanged();
}

void ZVSettingsRow::setSubtitle(const QString& subtitle) {
    if (subtitle_ == subtitle)
        return;
    subtitle_ = subtitle;
    if (isComponentComplete()) {
        makeParts();
        nameControlsWhenActive();
    }
    if (subtitleText_) {
        subtitleText_->setProperty("text", subtitle_);
        subtitleText_->setVisible(!subtitle_.isEmpty());
    }
    Q_EMIT subtitleChanged();
    relayout();
}

void ZVSettingsRow::setMarks(SettingMarks* marks) {
    if (marks_ == marks)
        return;
    marks_ = marks;
    makeMarker();
    Q_EMIT marksChanged();
}

void ZVSettingsRow::setSetting(const QString& setting) {
    if (setting_ == setting)
        return;
    setting_ = setting;
    if (marker_)
        marker_->setProperty("setting", setting_);
    Q_EMIT settingChanged();
}

void ZVSettingsRow::setDeviates(const QVariant& deviates) {
    if (deviates_ == deviates && deviates_.isValid() == deviates.isValid())
        return;
    deviates_ = deviates;
    if (marker_)
        marker_->setProperty("deviates", deviates_);
    Q_EMIT deviatesChanged();
}

void ZVSettingsRow::setControlColumnWidth(qreal width) {
    if (qFuzzyCompare(controlColumnWidth_, width))
        return;
    controlColumnWidth_ = width;
    Q_EMIT controlColumnWidthChanged();
    relayout();
}

QQmlListProperty<QObject> ZVSettingsRow::control() {
    return QQmlListProperty<QObject>(this, nullptr, &ZVSettingsRow::appendControl,
                                     &ZVSettingsRow::controlCount, &ZVSettingsRow::controlAt, nullptr);
}

void ZVSettingsRow::appendControl(QQmlListProperty<QObject>* list, QObject* object) {
    auto* row = static_cast<ZVSettingsRow*>(list->object);
    if (!object)
        return;
    row->controls_.append(object);
    object->setParent(row->slot_);
    if (auto* item = qobject_cast<QQuickItem*>(object)) {
        item->setParentItem(row->slot_);
        row->watch(item);
        row->relayout();
        if (row->isComponentComplete())
            row->nameControlsWhenActive();
    }
}

qsizetype ZVSettingsRow::controlCount(QQmlListProperty<QObject>* list) {
    return static_cast<ZVSettingsRow*>(list->object)->controls_.size();
}

QObject* ZVSettingsRow::controlAt(QQmlListProperty<QObject>* list, qsizetype index) {
    return static_cast<ZVSettingsRow*>(list->object)->controls_.value(index);
}

void ZVSettingsRow::watch(QQuickItem* item) {
    for (auto signal : {&QQuickItem::xChanged, &QQuickItem::yChanged, &QQuickItem::widthChanged,
                        &QQuickItem::heightChanged})
        connect(item, signal, this, &ZVSettingsRow::relayout);
}

void ZVSettingsRow::componentComplete() {
    QQuickItem::componentComplete();
    env_ = ZVEnv::of(this);
    if (env_)
        connect(env_, &ZVEnv::changed, this, &ZVSettingsRow::restyle);
    makeParts();
    makeMarker();
    relayout();
    nameControlsWhenActive();
}

void ZVSettingsRow::nameControlsWhenActive() {
    accessibility_.whenActive([this] {
        // The controls make their accessibility objects as assistive technology becomes active,
        // as the row's own turn comes: the row names them once all are made.
        if (namingQueued_)
            return;
        namingQueued_ = true;
        MainQueue::instance().post([self = QPointer<ZVSettingsRow>(this)] {
            if (!self)
                return;
            self->namingQueued_ = false;
            self->nameControls();
        });
    });
}

void ZVSettingsRow::nameControls() {
    named_.removeIf([](const QPointer<QQuickItem>& item) { return !item; });
    std::function<void(QQuickItem*)> visit = [&](QQuickItem* item) {
        for (QQuickItem* child : item->childItems()) {
            // A control that shows a value as its name (a shortcut field) takes the title itself.
            if (const int index = child->metaObject()->indexOfProperty("rowTitle"); index >= 0) {
                child->metaObject()->property(index).write(child, title_);
                continue;
            }
            QAccessibleInterface* control = QAccessible::queryAccessibleInterface(child);
            if (!control || !control->state().focusable) {
                visit(child);
                continue;
            }
            // A control has a name of its own unless the row gave it the one it has.
            const bool ours = named_.contains(child);
            if (!ours && !control->text(QAccessible::Name).isEmpty())
                continue;
            QObject* attached = attachedAccessible(child);
            if (!attached)
                continue;
            attached->setProperty("name", title_);
            const QString description = attached->property("description").toString();
            if (description.isEmpty() || (ours && description == givenDescription_))
                attached->setProperty("description", subtitle_);
            if (!ours)
                named_.append(child);
        }
    };
    visit(slot_);
    givenDescription_ = subtitle_;
}

void ZVSettingsRow::makeParts() {
    const bool dark = env_ && env_->dark();
    if (!titleText_) {
        titleText_ =
            makeStyledText(this, ZVTextStyle::bodyRegular(), dark, {{QStringLiteral("text"), title_}}, true);
        if (!titleText_)
            return;
        connect(titleText_, &QQuickItem::implicitWidthChanged, this, &ZVSettingsRow::relayout);
        connect(titleText_, &QQuickItem::implicitHeightChanged, this, &ZVSettingsRow::relayout);
    }
    // The subtitle is made once there is one, at the width the row will give it: laid out once.
    if (!subtitleText_ && !subtitle_.isEmpty()) {
        subtitleText_ = makeStyledText(
            this, ZVTextStyle::note(), dark,
            {{QStringLiteral("text"), subtitle_},
             {QStringLiteral("wrapMode"), 4 /* Text.Wrap */},
             {QStringLiteral("width"), detail_SettingsRowItem::subtitleWidth(width(), slotWidth())}});
        if (!subtitleText_)
            return;
        connect(subtitleText_, &QQuickItem::implicitWidthChanged, this, &ZVSettingsRow::relayout);
        connect(subtitleText_, &QQuickItem::heightChanged, this, &ZVSettingsRow::relayout);
    }
}

void ZVSettingsRow::makeMarker() {
    if (!isComponentComplete())
        return;
    if (!marks_) {
        delete marker_.data();
        relayout();
        return;
    }
    if (marker_) {
        marker_->setProperty("marks", QVariant::fromValue(marks_.data()));
        return;
    }
    marker_ = makeQmlChild(this, QStringLiteral("ZelvanVoice.Components"), QStringLiteral("ZVDefaultMarker"),
                           {{QStringLiteral("marks"), QVariant::fromValue(marks_.data())},
                            {QStringLiteral("setting"), setting_},
                            {QStringLiteral("deviates"), deviates_}});
    if (marker_) {
        connect(marker_, &QQuickItem::implicitWidthChanged, this, &ZVSettingsRow::relayout);
        connect(marker_, &QQuickItem::implicitHeightChanged, this, &ZVSettingsRow::relayout);
        connect(marker_, &QQuickItem::visibleChanged, this, &ZVSettingsRow::relayout);
    }
    relayout();
}

void ZVSettingsRow::restyle() {
    const bool dark = env_ && env_->dark();
    recolorStyledText(titleText_, ZVTextStyle::bodyRegular(), dark);
    recolorStyledText(subtitleText_, ZVTextStyle::note(), dark);
}

void ZVSettingsRow::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        relayout();
}

void ZVSettingsRow::relayout() {
    if (!isComponentComplete() || !titleText_)
        return;
    // Setting the implicit size may resize the row, which moves its parts again.
    settling_.run([this] { layOutOnce(); });
}

qreal ZVSettingsRow::slotWidth() const {
    return columned() ? controlColumnWidth_ : detail_SettingsRowItem::childrenBounds(slot_).width();
}

void ZVSettingsRow::layOutOnce() {
    using namespace detail_SettingsRowItem;
    const QRectF controls = childrenBounds(slot_);
    const qreal slotWidth = columned() ? controlColumnWidth_ : controls.width();
    const qreal slotHeight = controls.height();

    const qreal titleWidth = titleText_->implicitWidth();
    const qreal titleHeight = titleText_->implicitHeight();
    const bool marked = marker_ && marker_->property("shown").toBool();
    const qreal markerWidth = marker_ ? marker_->implicitWidth() : 0;
    const qreal markerHeight = marker_ ? marker_->implicitHeight() : 0;
    const qreal lineWidth = titleWidth + (marked ? 8 + markerWidth : 0);
    const qreal lineHeight = std::max(titleHeight, markerHeight);
    if (const qreal room = std::max<qreal>(0, width() - 24 - 64 - lineWidth);
        !qFuzzyCompare(room + 1, controlRoom_ + 1)) {
        controlRoom_ = room;
        Q_EMIT controlRoomChanged();
    }

    const bool subtitled = subtitleText_ && !subtitle_.isEmpty();
    if (subtitled)
        subtitleText_->setWidth(subtitleWidth(width(), slotWidth));
    const qreal subtitleShown = subtitled ? subtitleText_->width() : 0;
    const qreal subtitleHeight = subtitled ? subtitleText_->height() : 0;

    // Title over subtitle, 4 apart; with a column, a one-line title sits centred in the top 39.
    const qreal columnHeight = lineHeight + (subtitled ? 4 + subtitleHeight : 0);
    const qreal blockHeight = std::max<qreal>(columned() ? 39 : 0, columnHeight);
    const qreal contentHeight = std::max(blockHeight, slotHeight);
    setImplicitSize(std::max(lineWidth, subtitleShown) + slotWidth + 24 + 64,
                    std::max<qreal>(48, contentHeight + 8));

    const qreal h = height();
    const qreal blockY = columned() ? (h - contentHeight) / 2 : (h - blockHeight) / 2;
    const qreal columnY = blockY + anchoredCentre(blockHeight, columnHeight);
    titleText_->setPosition(QPointF(inset, columnY + anchoredCentre(lineHeight, titleHeight)));
    if (marker_)
        marker_->setPosition(
            QPointF(inset + titleWidth + 8, columnY + anchoredCentre(lineHeight, markerHeight)));
    if (subtitleText_)
        subtitleText_->setPosition(QPointF(inset, columnY + lineHeight + 4));
    slot_->setSize(QSizeF(slotWidth, slotHeight));
    slot_->setPosition(QPointF(width() - inset - slotWidth, columned() ? blockY : (h - slotHeight) / 2));
}

} // namespace zv
