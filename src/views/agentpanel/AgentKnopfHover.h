#pragma once
// The hover flag of the agent panel's buttons: the pointer inside and hover not paused. While the
// card list scrolls the pause clears the flag at once, and it comes back only when the pointer
// enters again after the list came to rest.

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace zv {

class AgentKnopfHover : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The pointer is over the control (from its HoverHandler).
    Q_PROPERTY(bool drinnen READ drinnen WRITE setDrinnen NOTIFY drinnenChanged)
    // The surrounding hover pause (ZVEnv.hoverPause).
    Q_PROPERTY(bool pause READ pause WRITE setPause NOTIFY pauseChanged)
    Q_PROPERTY(bool hover READ hover NOTIFY hoverChanged)

public:
    using QObject::QObject;

    bool drinnen() const { return drinnen_; }
    void setDrinnen(bool value);
    bool pause() const { return pause_; }
    void setPause(bool value);
    bool hover() const { return hover_; }

Q_SIGNALS:
    void drinnenChanged();
    void pauseChanged();
    void hoverChanged();

private:
    void setHover(bool value);

    bool drinnen_ = false;
    bool pause_ = false;
    bool hover_ = false;
};

} // namespace zv
