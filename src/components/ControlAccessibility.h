#pragma once
// What assistive technology reads of a control that one C++ item draws (the switch, the icon
// button, a shortcut's key caps): the role, name and state that a QML document around the item
// would give it through `Accessible.…`, set on the same attached object of Qt Quick from C++.
// Pages hold many of these controls, and a document around each costs more than the item.

#include <QAccessible>
#include <QString>

#include <functional>

#include <optional>
#include <utility>
#include <vector>

class QObject;
class QQuickItem;

namespace zv {

// The attached object of `item` of one of Qt Quick's attaching types, named as its pointer type
// (`"QQuickListView*"`), made when the item has none yet (unless `create` is false); null while
// Qt Quick's types are not registered. `maker` keeps the type's attaching function from one call
// to the next.
QObject* qtQuickAttached(QQuickItem* item, const char* pointerType, QObject* (*&maker)(QObject*),
                         bool create = true);

// Qt Quick's attached Accessible object of `item` (what `Accessible.role: …` writes to in QML),
// made when the item has none yet. Null while Qt Quick's types are not registered.
QObject* attachedAccessible(QQuickItem* item);

// The role and name of a control, set once it is complete. A name that the control's user gave
// it in QML (`ZVToggle { Accessible.name: … }`) stays: the control's own name is then not set.
//
// A control's own member can leave its attached object unmade while no assistive technology is
// active (`attachWhenActive`): Qt Quick builds an accessibility interface for every attached
// object as it is made, and windows show many controls. The object is made, with the name,
// states and actions set so far, as soon as assistive technology becomes active; Qt Quick lists
// a control from then on.
class ControlAccessibility {
public:
    ControlAccessibility() = default;
    ~ControlAccessibility();
    ControlAccessibility(const ControlAccessibility&) = delete;
    ControlAccessibility& operator=(const ControlAccessibility&) = delete;

    // Sets `role` on the item's attached object (made if needed).
    void attach(QQuickItem* item, QAccessible::Role role);
    // As attach(), at once while assistive technology is active or the item has an attached
    // object already (its user set `Accessible.…`), otherwise once assistive technology becomes
    // active.
    void attachWhenActive(QQuickItem* item, QAccessible::Role role);
    // Runs `then` once assistive technology is active: now if it is, else as soon as it becomes
    // active (not once this is gone), in place of making an attached object. For what a control
    // makes for assistive technology alone (items that stand for its texts). Asked again while it
    // waits, the new `then` takes the place of the one before.
    void whenActive(std::function<void()> then);
    // The control's own name, unless its user gave it one.
    void setName(const QString& name);
    // What the control does, read after its name, unless its user gave it a description.
    void setDescription(const QString& description);
    // A state flag of the control ("checkable", "checked").
    void setState(const char* name, bool value);
    // Connects an action of the attached object (`SIGNAL(pressAction())`) to `method` of
    // `receiver` (`SLOT(click())`), now or once the object is made.
    void connectAction(const char* action, QObject* receiver, const char* method);
    QObject* object() const { return attached_; }

    // Starts hearing when assistive technology becomes active (once per process; the QML engine's
    // set-up does it, so a report before the first control is not missed).
    static void watchAssistiveTechnology();
    // Whether assistive technology is active, as the controls waiting for it see it.
    static bool assistiveTechnologyActive();
    // Makes the attached objects of the controls that wait for assistive technology (it became
    // active).
    static void attachWaiting();

private:
    struct Action {
        const char* action;
        QObject* receiver;
        const char* method;
    };

    void makeAttached();
    void list();
    void unlist();

    QQuickItem* item_ = nullptr;
    QAccessible::Role role_ = QAccessible::NoRole;
    QObject* attached_ = nullptr;
    bool ownName_ = false;
    // The name set last: a control that sets the same name again (a list's row handed an entry
    // with the same time) writes nothing.
    std::optional<QString> name_;
    bool ownDescription_ = false;
    std::optional<QString> description_;
    // What waits for the attached object: the states and the actions set so far.
    std::vector<std::pair<const char*, bool>> states_;
    std::vector<Action> actions_;
    std::function<void()> then_;
    // The controls that wait for assistive technology, listed through these two.
    ControlAccessibility* previous_ = nullptr;
    ControlAccessibility* next_ = nullptr;
    bool listed_ = false;
};

} // namespace zv
