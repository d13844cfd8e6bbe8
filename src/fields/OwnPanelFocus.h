#pragma once
// Whether one of this application's own floating panels holds the keyboard: a field read or a
// write meant for the user's field would then meet the panel instead.

namespace zv {

class OwnPanelFocus {
public:
    virtual ~OwnPanelFocus() = default;
    virtual bool ownPanelIsKey() const = 0;
};

} // namespace zv
