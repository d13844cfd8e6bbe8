#pragma once

#include "platform/statusitem/StatusItem.h"

#include <memory>

class QMenu;
class QSystemTrayIcon;

namespace zv {

// The system tray icon of the desktop (StatusNotifierItem or XEmbed, whichever Qt finds) with a
// context menu that also opens on a plain click. Needs a widget application; without one, or
// without a tray host, the item has no button.
class QtStatusItem final : public StatusItem {
public:
    QtStatusItem();
    ~QtStatusItem() override;

    bool create() override;
    bool exists() const override { return created_; }
    bool hasButton() const override;
    void setIcon(const QString& path, int width, int height) override;
    void setVisible(bool visible) override;
    bool isVisible() const override;
    void setMenuSource(const MenuSource* source) override;
    void performClick() override;
    void cancelTracking() override;
    std::vector<bool> ownPopUpMenuWindowsOnScreen() const override;

    // The text of a menu entry whose title comes from data (module or device names): an "&" in it
    // is shown as it stands, not taken as the mark of a mnemonic.
    static QString menuText(const QString& title);

private:
    void rebuild();

    bool created_ = false;
    bool visible_ = false;
    const MenuSource* source_ = nullptr;
    std::unique_ptr<QMenu> menu_;
    std::unique_ptr<QSystemTrayIcon> tray_;
};

} // namespace zv
