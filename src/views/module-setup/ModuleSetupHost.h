#pragma once
// Where a module's setup card is shown over the main window.

#include <QString>

#include <functional>

namespace zv {

class ModuleSetupHost {
public:
    virtual ~ModuleSetupHost() = default;
    // Opens the card of the module `slug` afresh; its way out calls `onClose`.
    virtual void show(const QString& slug, bool withWelcome, std::function<void()> onClose) = 0;
    // Takes the card down without closing it.
    virtual void hide() = 0;
};

} // namespace zv
