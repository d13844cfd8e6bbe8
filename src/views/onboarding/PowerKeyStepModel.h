#pragma once
// The dictation key page of the first run: it tests the main dictation key in our own windows
// (through the local key monitor on the windows' key source, where the Menu key stands for Fn),
// counts a record-button press of a dictation device as a test too, warms the audio up once per
// run, and tells whether the system's own dictation also sits on the Fn key. The way on unlocks
// once the current key was seen; recording another key locks it again.

#include "components/MainShortcutFieldModel.h"
#include "views/onboarding/OnboardingStepServices.h"
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <vector>

namespace zv {

class LocalKeyHoldMonitor;
struct DictationShortcut;

namespace PowerKeyRules {
// Fn alone: no key code, the Fn flag and no other modifier.
bool isFnAlone(const DictationShortcut& shortcut);
// "Drücke die Menütaste unten rechts." for Fn alone (the Menu key plays Fn), else the prompt for a key
// combination.
QString prompt(const DictationShortcut& shortcut);
bool fnConflict(const std::optional<FnDictationPreferences>& preferences);
} // namespace PowerKeyRules

class PowerKeyStepModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(zv::OnboardingStepServices* services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(bool keyHeld READ keyHeld NOTIFY keyHeldChanged)
    Q_PROPERTY(bool keyDetected READ keyDetected NOTIFY keyDetectedChanged)
    Q_PROPERTY(bool fnConflict READ fnConflict NOTIFY fnConflictChanged)
    Q_PROPERTY(QString prompt READ prompt NOTIFY shortcutChanged)
    Q_PROPERTY(QVariantMap shortcut READ shortcutMap NOTIFY shortcutChanged)
    // "Oder drück die Record-Taste deines …." while a dictation microphone is connected; else "".
    Q_PROPERTY(QString deviceLine READ deviceLine NOTIFY deviceLineChanged)
    Q_PROPERTY(zv::MainShortcutFieldModel* shortcutField READ shortcutField NOTIFY servicesChanged)

public:
    explicit PowerKeyStepModel(QObject* parent = nullptr);
    ~PowerKeyStepModel() override;

    OnboardingStepServices* services() const { return services_; }
    void setServices(OnboardingStepServices* services);

    bool keyHeld() const { return keyHeld_; }
    bool keyDetected() const { return keyDetected_; }
    bool fnConflict() const { return fnConflict_; }
    QString prompt() const;
    QVariantMap shortcutMap() const;
    QString deviceLine() const;
    MainShortcutFieldModel* shortcutField() const;

    // The page came on screen: the Fn check, the one-time audio warm-up, the key test.
    Q_INVOKABLE void appear();
    // The page went away: the key test stops (a key still held is reported released).
    Q_INVOKABLE void disappear();
    // The notice's link: "free-fn" frees the Fn key; other names do nothing.
    Q_INVOKABLE void handleNoticeLink(const QString& name);
    void refreshFnConflict();

Q_SIGNALS:
    void servicesChanged();
    void keyHeldChanged();
    void keyDetectedChanged();
    void fnConflictChanged();
    void shortcutChanged();
    void deviceLineChanged();

private:
    void startKeyTest();
    void keyPressed();
    void keyReleased();
    void shortcutChangedTo();
    void devicePressed();
    void setKeyHeld(bool held);
    void setKeyDetected(bool detected);

    QPointer<OnboardingStepServices> services_;
    std::shared_ptr<LocalKeyHoldMonitor> monitor_;
    bool keyHeld_ = false;
    bool keyDetected_ = false;
    bool fnConflict_ = false;
    std::vector<QMetaObject::Connection> links_;
};

} // namespace zv
