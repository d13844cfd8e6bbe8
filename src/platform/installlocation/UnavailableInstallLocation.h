#pragma once

#include "platform/installlocation/InstallLocation.h"

namespace zv {

// No known install location: nothing to move, no question, no relaunch.
class UnavailableInstallLocation final : public InstallLocation {
public:
    QString bundlePath() const override { return {}; }
    QString executableName() const override { return {}; }
    QStringList applicationsFolders() const override { return {}; }
    void askToMove(const MoveQuestion&, MoveAnswer done) override { done(std::nullopt); }
    bool relaunch(const QString&) override { return false; }
};

} // namespace zv
