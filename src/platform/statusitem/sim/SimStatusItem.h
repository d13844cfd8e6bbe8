#pragma once

#include "platform/statusitem/StatusItem.h"

namespace zv::sim {

// A status item in memory: records the icon, visibility and the menu it last showed; a test opens
// the menu, chooses entries and decides whether the menu's windows are on screen.
class SimStatusItem final : public StatusItem {
public:
    bool hasStatusArea = true;
    // What ownPopUpMenuWindowsOnScreen answers while the menu is open.
    std::vector<bool> popUpWindows = {true};
    // When false, performClick does not open the menu (a click that gets lost).
    bool clickOpensMenu = true;

    QString iconPath;
    int iconWidth = 0;
    int iconHeight = 0;
    int clicks = 0;
    int createCalls = 0;
    bool menuOpen = false;
    MenuModel shownMenu;

    bool create() override {
        ++createCalls;
        created_ = true;
        return hasStatusArea;
    }
    bool exists() const override { return created_; }
    bool hasButton() const override { return created_ && hasStatusArea; }
    void setIcon(const QString& path, int width, int height) override {
        iconPath = path;
        iconWidth = width;
        iconHeight = height;
    }
    void setVisible(bool visible) override { visible_ = visible; }
    bool isVisible() const override { return visible_; }
    void setMenuSource(const MenuSource* source) override { source_ = source; }

    // The user opens the menu: rebuilt, then reported as opening.
    void open() {
        shownMenu = source_ ? source_->menu() : MenuModel{};
        menuOpen = true;
        Q_EMIT menuWillOpen();
    }
    // The menu closes; `reportClose` false drops the close report (only the end of tracking arrives).
    void close(bool reportClose = true) {
        if (!menuOpen)
            return;
        menuOpen = false;
        Q_EMIT menuDidEndTracking();
        if (reportClose)
            Q_EMIT menuDidClose();
    }
    // Chooses the entry at `path` (indexes into the menu and its submenus): closes the menu, then
    // runs the entry's action, as a desktop menu does. False when it is absent, disabled or has no
    // action.
    bool choose(const std::vector<std::size_t>& path) {
        const MenuModel* menu = &shownMenu;
        const MenuEntry* entry = nullptr;
        for (std::size_t index : path) {
            if (!menu || index >= menu->size())
                return false;
            entry = &(*menu)[index];
            menu = &entry->submenu;
        }
        if (!entry || !entry->enabled || entry->action.isEmpty())
            return false;
        const MenuEntry chosen = *entry;
        close();
        Q_EMIT triggered(chosen.action, chosen.represented);
        return true;
    }
    void performClick() override {
        ++clicks;
        if (clickOpensMenu && hasButton())
            open();
    }
    void cancelTracking() override { close(); }
    std::vector<bool> ownPopUpMenuWindowsOnScreen() const override {
        return menuOpen ? popUpWindows : std::vector<bool>{};
    }

private:
    bool created_ = false;
    bool visible_ = false;
    const MenuSource* source_ = nullptr;
};

} // namespace zv::sim
