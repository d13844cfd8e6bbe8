#pragma once

#include "platform/privacy/PrivacySettings.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace zv {

// GNOME's settings (accessibility, privacy) or KDE's system settings, whichever is installed.
class DesktopPrivacySettings final : public PrivacySettings {
public:
    struct Command {
        QString program;
        QStringList arguments;
        bool operator==(const Command&) const = default;
    };
    // The settings program and its arguments for `pane`, among the programs installed (by name,
    // with their paths).
    static std::optional<Command> commandFor(PrivacyPane pane, const QHash<QString, QString>& installed);

    bool openPane(PrivacyPane pane) override;
    MicrophoneAuthorization microphoneAuthorization() const override {
        return MicrophoneAuthorization::authorized;
    }
};

} // namespace zv
