#include "components/ControlAccessibility.h"

#include <QMetaProperty>
#include <QMetaType>
#include <QQuickItem>
#include <QtQml/qqml.h>

#include <algorithm>
#include <utility>

namespace zv {

namespace detail_ControlAccessibility {

// The controls that wait for assistive technology (main thread only), newest first.
ControlAccessibility* waiting = nullptr;
// Whether assistive technology was reported active; Qt's own answer counts too.
bool reportedActive = false;

// Hears when assistive technology comes and goes. Installed with the first control that waits
// for it; it lives as long as the process.
class ActivationWatch : public QAccessible::ActivationObserver {
public:
    void accessibilityActiveChanged(bool active) override {
        reportedActive = active;
        if (active)
            ControlAccessibility::attachWaiting();
    }
};

} // namespace detail_ControlAccessibility

void ControlAccessibility::watchAssistiveTechnology() {
    static detail_ControlAccessibility::ActivationWatch* watch = nullptr;
    if (watch)
        return;
    watch = new detail_ControlAccessibility::ActivationWatch;
    QAccessible::installActivationObserver(watch);
}

QObject* qtQuickAttached(QQuickItem* item, const char* pointerType, QObject* (*&maker)(QObject*),
                         bool create) {
    // Qt Quick registers its attaching types with the QML types of QtQuick, which every engine that
    // made one of our items has loaded.
    if (!maker) {
        const QMetaObject* type = QMetaType::fromName(pointerType).metaObject();
        if (!type)
            return nullptr;
        maker = qmlAttachedPropertiesFunction(item, type);
        if (!maker)
            return nullptr;
    }
    return qmlAttachedPropertiesObject(item, maker, create);
}

QObject* attachedAccessible(QQuickItem* item) {
    static QObject* (*maker)(QObject*) = nullptr;
    return qtQuickAttached(item, "QQuickAccessibleAttached*", maker);
}

ControlAccessibility::~ControlAccessibility() {
    unlist();
}

bool ControlAccessibility::assistiveTechnologyActive() {
    return detail_ControlAccessibility::reportedActive || QAccessible::isActive();
}

void ControlAccessibility::attachWaiting() {
    while (ControlAccessibility* control = detail_ControlAccessibility::waiting) {
        control->unlist();
        if (control->then_) {
            const std::function<void()> then = std::exchange(control->then_, nullptr);
            then();
        } else {
            control->makeAttached();
        }
    }
}

void ControlAccessibility::whenActive(std::function<void()> then) {
    watchAssistiveTechnology();
    unlist();
    if (assistiveTechnologyActive()) {
        then();
        return;
    }
    then_ = std::move(then);
    list();
}

void ControlAccessibility::attach(QQuickItem* item, QAccessible::Role role) {
    unlist();
    item_ = item;
    role_ = role;
    makeAttached();
}

void ControlAccessibility::attachWhenActive(QQuickItem* item, QAccessible::Role role) {
    using namespace detail_ControlAccessibility;
    watchAssistiveTechnology();
    unlist();
    item_ = item;
    role_ = role;
    static QObject* (*maker)(QObject*) = nullptr;
    if (assistiveTechnologyActive() || qtQuickAttached(item, "QQuickAccessibleAttached*", maker, false)) {
        makeAttached();
        return;
    }
    if (attached_)
        return;
    list();
}

void ControlAccessibility::list() {
    next_ = detail_ControlAccessibility::waiting;
    if (next_)
        next_->previous_ = this;
    detail_ControlAccessibility::waiting = this;
    listed_ = true;
}

void ControlAccessibility::unlist() {
    if (!listed_)
        return;
    if (previous_)
        previous_->next_ = next_;
    else
        detail_ControlAccessibility::waiting = next_;
    if (next_)
        next_->previous_ = previous_;
    previous_ = next_ = nullptr;
    listed_ = false;
}

void ControlAccessibility::makeAttached() {
    if (!item_)
        return;
    attached_ = attachedAccessible(item_);
    if (!attached_)
        return;
    ownName_ = attached_->property("name").toString().isEmpty();
    attached_->setProperty("role", QVariant::fromValue(role_));
    if (name_ && ownName_) {
        const QString name = *name_;
        name_.reset();
        setName(name);
    }
    ownDescription_ = attached_->property("description").toString().isEmpty();
    if (description_ && ownDescription_) {
        const QString description = *description_;
        description_.reset();
        setDescription(description);
    }
    for (const auto& [state, value] : states_)
        attached_->setProperty(state, value);
    states_.clear();
    for (const Action& action : actions_)
        QObject::connect(attached_, action.action, action.receiver, action.method);
    actions_.clear();
}

void ControlAccessibility::setName(const QString& name) {
    if (listed_) {
        name_ = name;
        return;
    }
    if (!attached_ || !ownName_ || name_ == name)
        return;
    // Every control's attached object is of the one type: its name is looked up once.
    static const QMetaProperty property =
        attached_->metaObject()->property(attached_->metaObject()->indexOfProperty("name"));
    property.write(attached_, name);
    name_ = name;
}

void ControlAccessibility::setDescription(const QString& description) {
    if (listed_) {
        description_ = description;
        return;
    }
    if (!attached_ || !ownDescription_ || description_ == description)
        return;
    static const QMetaProperty property =
        attached_->metaObject()->property(attached_->metaObject()->indexOfProperty("description"));
    property.write(attached_, description);
    description_ = description;
}

void ControlAccessibility::setState(const char* name, bool value) {
    if (attached_) {
        attached_->setProperty(name, value);
        return;
    }
    if (!listed_)
        return;
    const auto known = std::find_if(states_.begin(), states_.end(),
                                    [name](const auto& state) { return qstrcmp(state.first, name) == 0; });
    if (known != states_.end())
        known->second = value;
    else
        states_.emplace_back(name, value);
}

void ControlAccessibility::connectAction(const char* action, QObject* receiver, const char* method) {
    if (attached_)
        QObject::connect(attached_, action, receiver, method);
    else if (listed_)
        actions_.push_back({action, receiver, method});
}

} // namespace zv
