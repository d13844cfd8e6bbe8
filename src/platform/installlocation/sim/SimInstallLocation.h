#pragma once

#include "platform/installlocation/InstallLocation.h"

namespace zv::sim {

// Paths and answers set by the test; questions and relaunches are recorded.
class SimInstallLocation final : public InstallLocation {
public:
    QString bundle;
    QString executable = QStringLiteral("ZelvanVoice");
    QStringList folders;
    std::optional<bool> answer = true;
    bool relaunchStarts = true;
    QList<MoveQuestion> questions;
    QStringList relaunched;

    QString bundlePath() const override { return bundle; }
    QString executableName() const override { return executable; }
    QStringList applicationsFolders() const override { return folders; }
    void askToMove(const MoveQuestion& question, MoveAnswer done) override {
        questions.append(question);
        done(answer);
    }
    bool relaunch(const QString& path) override {
        if (!relaunchStarts)
            return false;
        relaunched << path;
        return true;
    }
};

} // namespace zv::sim
