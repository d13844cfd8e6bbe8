#pragma once
// Where the program is installed: the installation folder it runs from (its "bundle"), the
// Applications folders it belongs in (build settings), the question whether to move there, and the
// start of the moved copy once this process has ended.

#include "platform/PlatformChoice.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace zv {

struct MoveQuestion {
    QString message;
    QString informativeText;
    QString moveButton;
    QString quitButton;
};

class InstallLocation {
public:
    virtual ~InstallLocation() = default;
    // The folder the running program lies in.
    virtual QString bundlePath() const = 0;
    // The program's file name inside it.
    virtual QString executableName() const = 0;
    // The system-wide Applications folder first, then the user's; empty: the program is never
    // moved.
    virtual QStringList applicationsFolders() const = 0;
    // Asks the user; true: move, false: quit, nothing: the question could not be shown.
    using MoveAnswer = std::function<void(std::optional<bool>)>;
    virtual void askToMove(const MoveQuestion& question, MoveAnswer done) = 0;
    // Starts `executable` once this process has ended. False when the helper cannot start.
    virtual bool relaunch(const QString& executable) = 0;
};

// Real: the folder of /proc/self/exe, the build's Applications folders, a zenity question and the
// relaunch helper.
std::unique_ptr<InstallLocation> makeInstallLocation(PlatformChoice choice,
                                                     QStringList applicationsFolders = {});

} // namespace zv
