#pragma once
// The application's presence among the desktop's running applications: the activation policy
// (regular: a task-bar entry with the main window; accessory: the status item only) and whether
// the application is the active one.

#include "platform/PlatformChoice.h"

#include <memory>

namespace zv {

enum class ActivationPolicy { regular, accessory, prohibited, unknown };

class Activation {
public:
    virtual ~Activation() = default;
    virtual ActivationPolicy policy() const = 0;
    // False when the desktop refused the change.
    virtual bool setPolicy(ActivationPolicy policy) = 0;
    virtual bool isActive() const = 0;
    // Brings the application to the front, even when another one is active.
    virtual void activateIgnoringOtherApps() = 0;
    // Whether the desktop shows the application an icon of its own that the accessory policy
    // takes away (a dock); a window's task-bar entry is not one.
    virtual bool hasDockIcon() const = 0;
};

std::unique_ptr<Activation> makeActivation(PlatformChoice choice);

} // namespace zv
