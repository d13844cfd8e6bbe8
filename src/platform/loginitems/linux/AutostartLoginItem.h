#pragma once

#include "platform/loginitems/LoginItem.h"

#include <QString>

namespace zv {

// A freedesktop autostart entry ($XDG_CONFIG_HOME/autostart/<id>.desktop) that starts the executable.
class AutostartLoginItem final : public LoginItem {
public:
    // Defaults: this process's executable, the bundle identifier as file name.
    AutostartLoginItem();
    AutostartLoginItem(QString entryPath, QString executablePath, QString displayName);

    static QString defaultEntryPath(const QString& identifier);
    // The executable as one quoted Exec argument, escaped for both the Exec rules and the string value.
    static std::optional<QString> quotedExecArgument(const QString& path);

    bool isEnabled() const override;
    bool setEnabled(bool enabled) override;
    const QString& entryPath() const { return entryPath_; }

private:
    QString entryPath_;
    QString executablePath_;
    QString displayName_;
};

} // namespace zv
