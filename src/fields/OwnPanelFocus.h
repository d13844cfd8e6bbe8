#pragma once
// Whether one of this application's own floating panels holds the keyboard: a field read or a
// write meant for the user's field would then meet the panel instead.

namespace zv {

class OwnPanelFocus {
public:
    virtual ~OwnPanelFocus() = default;
    virtual bool ownPanelIsKey() const = 0;
};

// Where no window layer reports which of this application's windows holds the keyboard: none of
// its panels is taken to have it, so a read or write goes on to the checks of the field itself.
class UnreportedPanelFocus final : public OwnPanelFocus {
public:
    bool ownPanelIsKey() const override { return false; }
};

} // namespace zv
