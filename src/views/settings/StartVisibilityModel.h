#pragma once
// "Start & Sichtbarkeit": whether the program starts at login, and whether its task-bar entry and
// its status icon are hidden. At most one of the two icons is hidden: hiding one brings the other
// back. The icon settings are plain user defaults that the delegate reads; after each change the
// delegate applies them at once. The login switch shows what the login item reads back.

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace zv {

class LoginItem;
class UserDefaults;

class StartVisibilityModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the application object makes the start and visibility page's model")
    Q_PROPERTY(bool launchAtLogin READ launchAtLogin NOTIFY launchAtLoginChanged)
    Q_PROPERTY(bool hideDockIcon READ hideDockIcon NOTIFY iconsChanged)
    // False where the desktop has no dock (Linux): its row is not offered.
    Q_PROPERTY(bool offersDockIcon READ offersDockIcon CONSTANT)
    // The negation of settings.menuBarIconVisible (missing counts as visible).
    Q_PROPERTY(bool hideMenuBarIcon READ hideMenuBarIcon NOTIFY iconsChanged)

public:
    StartVisibilityModel(UserDefaults& defaults, LoginItem& loginItem, bool offersDockIcon);

    bool launchAtLogin() const { return launchAtLogin_; }
    bool hideDockIcon() const;
    bool offersDockIcon() const { return offersDockIcon_; }
    bool hideMenuBarIcon() const;

    // Reads the login item again: when the page comes on screen and when the program becomes active.
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void setLaunchAtLogin(bool enabled);
    Q_INVOKABLE void setHideDockIcon(bool hide);
    Q_INVOKABLE void setHideMenuBarIcon(bool hide);

Q_SIGNALS:
    // The user switched an icon on or off: the delegate reconciles the dock setting, its status
    // item and its activation policy (first attempt), in that order.
    void iconChoiceMade();
    void launchAtLoginChanged();
    void iconsChanged();

private:
    void setLaunchAtLoginState(bool enabled);

    UserDefaults& defaults_;
    LoginItem& loginItem_;
    bool launchAtLogin_ = false;
    bool offersDockIcon_ = false;
};

} // namespace zv
