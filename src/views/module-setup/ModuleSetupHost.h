#pragma once
// Where a module's setup card is shown over the main window.

#include <QString>

namespace zv {

class ModuleSetupHost {
public:
    virtual ~ModuleSetupHost() = default;
    // Opens the card of the module `slug` afresh; its way out is told to whoever follows the host
    // (the module setup presenter's `cardClosed`).
    virtual void show(const QString& slug, bool withWelcome) = 0;
    // Takes the card down without closing it.
    virtual void hide() = 0;
};

} // namespace zv
