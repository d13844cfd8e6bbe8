#pragma once
// The appearance object: the user's stored choice ("appearanceMode") and the desktop's light or
// dark preference, and what every window and panel requests from them. "system" follows the
// desktop when it answers, else light. It keeps the top of every ZVEnv tree current.

#include "components/Env.h"
#include "models/AppearanceMode.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace zv {

class DesktopAppearance;
enum class DesktopColorScheme;
class UserDefaults;

class Appearance : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the application object owns the appearance")
    // The stored raw value, "system" when absent.
    Q_PROPERTY(QString storedMode READ storedMode NOTIFY modeChanged)
    // The mode the windows follow: 0 system, 1 light, 2 dark (an unknown value reads as system).
    Q_PROPERTY(int mode READ modeIndex NOTIFY modeChanged)
    // What a window's root requests: ZVEnv.System, ZVEnv.Light or ZVEnv.Dark.
    Q_PROPERTY(int requestedScheme READ requestedScheme NOTIFY modeChanged)
    Q_PROPERTY(bool systemDark READ systemDark NOTIFY systemDarkChanged)

public:
    Appearance(std::shared_ptr<UserDefaults> defaults, std::shared_ptr<DesktopAppearance> desktop);
    ~Appearance() override;

    // Reads the desktop's preference and follows its changes; stop() ends that.
    void start();
    void stop();

    QString storedMode() const;
    AppearanceMode appearanceMode() const;
    int modeIndex() const { return int(appearanceMode()); }
    int requestedScheme() const;
    bool systemDark() const { return systemDark_; }

    // The settings control's choice: writes the raw value of the case.
    Q_INVOKABLE void choose(int mode);

Q_SIGNALS:
    void modeChanged();
    void systemDarkChanged();

private:
    void setSystemDark(bool dark);
    void desktopSchemeChanged(DesktopColorScheme scheme);

    std::shared_ptr<UserDefaults> defaults_;
    std::shared_ptr<DesktopAppearance> desktop_;
    bool systemDark_ = false;
    bool started_ = false;
};

} // namespace zv
