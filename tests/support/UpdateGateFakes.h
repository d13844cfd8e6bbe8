#pragma once
// Safety gates a test sets by hand: installs the user asked for count as safe, installs nobody
// asked for do not, until a test says otherwise.

#include "shell/UpdatePolicyService.h"
#include "shell/UpdaterController.h"

namespace zv::test {

class SettableUpdateGates final : public UpdateSafetyGates {
public:
    bool isSafeToAutomaticallyInstall() const override { return automatic; }
    bool isSafeToInstall() const override { return safe; }
    bool isDictationDeliveryComplete() const override { return deliveryComplete; }

    bool automatic = false;
    bool safe = true;
    bool deliveryComplete = true;
};

// The installation a policy request names.
class FixedPolicyRequestFacts final : public PolicyRequestFacts {
public:
    QString installationID() const override { return QStringLiteral("IID-1"); }
    QString appVersion() const override { return QStringLiteral("1.2.3"); }
};

} // namespace zv::test
