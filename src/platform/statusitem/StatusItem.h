#pragma once
// The application's item in the desktop's status area (the system tray) and its one menu.
//
// The menu is described by a plain model that the owner rebuilds each time the menu is about to be
// shown; the backend turns it into the desktop's menu and reports the chosen entry by its action
// name and represented object. Entries carry no key equivalents.

#include "platform/PlatformChoice.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zv {

struct MenuEntry {
    enum class Kind { item, separator };
    Kind kind = Kind::item;
    QString title;
    QString action;                     // empty: the entry has no action (a title or a submenu holder)
    std::optional<QString> represented; // the represented object, as a string
    bool enabled = true;
    bool checked = false;
    std::vector<MenuEntry> submenu;

    static MenuEntry separator() { return MenuEntry{Kind::separator, {}, {}, {}, true, false, {}}; }
    bool isSeparator() const { return kind == Kind::separator; }
    bool operator==(const MenuEntry&) const = default;
};
using MenuModel = std::vector<MenuEntry>;

class StatusItem : public QObject {
    Q_OBJECT
public:
    // Makes the menu each time it opens (main thread).
    class MenuSource {
    public:
        virtual ~MenuSource() = default;
        virtual MenuModel menu() const = 0;
    };

    virtual ~StatusItem() = default;

    // Creates the item (once). False when the desktop has no status area to hold it; the item then
    // exists without a button.
    virtual bool create() = 0;
    virtual bool exists() const = 0;
    // True when the item has something the user can click.
    virtual bool hasButton() const = 0;
    // An image file (a resource path); a missing or unreadable file gives an empty image of `size`.
    virtual void setIcon(const QString& path, int width, int height) = 0;
    virtual void setVisible(bool visible) = 0;
    virtual bool isVisible() const = 0;
    // Replaces the menu's source; none leaves the menu empty. The source clears itself before it goes.
    virtual void setMenuSource(const MenuSource* source) = 0;
    // Clicks the item's button, which opens its menu.
    virtual void performClick() = 0;
    // Closes an open menu.
    virtual void cancelTracking() = 0;
    // For each pop-up menu window of this process: whether it is on screen.
    virtual std::vector<bool> ownPopUpMenuWindowsOnScreen() const = 0;

    // What the menu reports, on the main thread.
Q_SIGNALS:
    void menuWillOpen();
    void menuDidClose();
    // The menu stopped tracking the pointer; the close report may follow or be missed.
    void menuDidEndTracking();
    void triggered(const QString& action, const std::optional<QString>& represented);
};

std::unique_ptr<StatusItem> makeStatusItem(PlatformChoice choice);

} // namespace zv
