#pragma once
// Whether one of this program's floating panels holds the keyboard, as the window system told Qt:
// the window with the focus is a floating panel (the answer panel's question field, the agent
// panel, the quick dictionary, the feedback form, a notice being typed into). A field read or a
// write meant for the user's field would then meet the panel instead.

#include "fields/OwnPanelFocus.h"

#include <QObject>

namespace zv {

class PanelKeyboard final : public QObject, public OwnPanelFocus {
    Q_OBJECT
public:
    // Follows the focus window of the running GUI application (none: no panel ever holds it).
    PanelKeyboard();

    bool ownPanelIsKey() const override;

Q_SIGNALS:
    // A floating panel of this program has just taken the keyboard.
    void panelBecameKey();
};

} // namespace zv
