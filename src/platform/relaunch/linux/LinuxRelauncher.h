#pragma once

#include "platform/relaunch/Relauncher.h"

#include <QString>
#include <QStringList>

namespace zv {

// A /bin/sh helper gets the process id and the executable path as positional arguments; neither is
// ever spliced into the script text, so no path can change what the shell runs.
class LinuxRelauncher final : public Relauncher {
public:
    static const QString& helperScript();

    // Defaults: this process and its executable.
    LinuxRelauncher();
    LinuxRelauncher(qint64 pid, QString executablePath, QString shell = QStringLiteral("/bin/sh"));

    bool startRelaunchHelper() override;
    QStringList helperArguments() const;

private:
    qint64 pid_;
    QString executablePath_;
    QString shell_;
};

} // namespace zv
