#pragma once

#include "platform/installlocation/InstallLocation.h"

namespace zv {

class LinuxInstallLocation final : public InstallLocation {
public:
    explicit LinuxInstallLocation(QStringList applicationsFolders);

    QString bundlePath() const override;
    QString executableName() const override;
    QStringList applicationsFolders() const override { return folders_; }
    void askToMove(const MoveQuestion& question, MoveAnswer done) override;
    // The relaunch helper of the relaunch facility, pointed at the moved copy's program.
    bool relaunch(const QString& executable) override;

private:
    QStringList folders_;
};

} // namespace zv
