#pragma once
// The update machinery's quit for an install, as an ordinary termination: the application
// delegate is asked, and its update controller's termination gate holds the quit back while a
// dictation delivers. Before the delegate exists and after it went, the application quits at once.

#include "platform/updates/SoftwareUpdate.h"

#include <QPointer>

namespace zv {

class AppDelegate;

class DelegateUpdateTermination final : public UpdateTermination {
public:
    void setDelegate(AppDelegate* delegate);
    bool requestTermination() override;

private:
    QPointer<AppDelegate> delegate_;
};

} // namespace zv
