#pragma once

#include "platform/statusitem/StatusItem.h"

namespace zv {

// No status area: the item exists without a button and its menu never opens.
class UnavailableStatusItem final : public StatusItem {
public:
    bool create() override {
        created_ = true;
        return false;
    }
    bool exists() const override { return created_; }
    bool hasButton() const override { return false; }
    void setIcon(const QString&, int, int) override {}
    void setVisible(bool visible) override { visible_ = visible; }
    bool isVisible() const override { return visible_; }
    void setMenuSource(const MenuSource*) override {}
    void performClick() override {}
    void cancelTracking() override {}
    std::vector<bool> ownPopUpMenuWindowsOnScreen() const override { return {}; }

private:
    bool created_ = false;
    bool visible_ = false;
};

} // namespace zv
