#pragma once
// What the microphone, dictation key and practice pages of the first run reach: the stores, the
// dictation pipeline and session, the dictation devices, the device list and the microphone
// permission, the keyboard of our own windows and a fresh level probe per page. The application
// object owns one and hands it to every page; each page makes its own model from it, so a page
// shown again starts with fresh state.

#include "platform/audio/AudioInputDevice.h"
#include "platform/microphone/MicrophonePermission.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zv {

class InputDeviceCatalogue;
class PermissionAccess;
class DictationPipeline;
class DictationDeviceController;
class DictationSession;
struct Executor;
class KeyCaptureSource;
class MainShortcutFields;
class LevelProbeMaker;
class SettingsStore;

// The system's own dictation settings of the Fn key, where the platform has them.
struct FnDictationPreferences {
    int fnUsageType = 0;         // 3: Fn starts the system's dictation
    int dictationAutoEnable = 0; // 1: the system's dictation is switched on
    bool operator==(const FnDictationPreferences&) const = default;
};

// Reading and clearing the system's Fn dictation settings.
class FnDictationSettings {
public:
    virtual ~FnDictationSettings() = default;
    // None where the system keeps no such settings: then no conflict is ever seen.
    virtual std::optional<FnDictationPreferences> read() const = 0;
    virtual void freeFnKey() = 0;
};

// This desktop keeps no dictation settings of its own on the Menu key: nothing to read or clear.
class NoSystemFnDictation final : public FnDictationSettings {
public:
    std::optional<FnDictationPreferences> read() const override;
    void freeFnKey() override;

private:
    mutable bool told_ = false;
};

class OnboardingStepServices : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the application object makes the onboarding's services")

public:
    struct Links {
        SettingsStore* settings = nullptr;
        QPointer<DictationPipeline> controller;
        std::shared_ptr<DictationSession> session;
        DictationDeviceController* devices = nullptr;
        // Lists the input devices; read on the background executor, outlives the services.
        const InputDeviceCatalogue* inputs = nullptr;
        std::shared_ptr<MicrophonePermission> microphone;
        KeyCaptureSource* keys = nullptr;
        MainShortcutFields* shortcuts = nullptr;
        // Where device lists are read; never the main thread.
        std::shared_ptr<Executor> background;
        QString appDisplayName;
    };

    // `permissions` asks for the accessibility trust and opens its settings; `fnDictation` reads
    // and clears the system's Fn dictation settings; `probes` makes each page's level probe.
    OnboardingStepServices(Links links, PermissionAccess& permissions, FnDictationSettings& fnDictation,
                           LevelProbeMaker& probes, QObject* parent = nullptr);
    ~OnboardingStepServices() override;

    const Links& links() const { return links_; }
    FnDictationSettings& fnDictation() const { return fnDictation_; }
    LevelProbeMaker& probes() const { return probes_; }

    // Lists the input devices on the background executor and hands the list to `done` on the
    // main queue; never blocks the caller.
    void loadInputDevices(std::function<void(std::vector<AudioInputDevice>)> done) const;
    MicrophoneAuthorization microphoneStatus() const;
    // The audio warm-up before the first dictation, once per run of the application: the
    // controller's tones, and the device list read in the background so the first capture
    // starts quickly. Nothing when the controller already warmed up.
    void warmUpAudioOnce() const;

    // The button of the missing-accessibility stage.
    Q_INVOKABLE void requestAccessibilityAccess() const;

    // The application became the active one.
    void noteApplicationActivated() { Q_EMIT applicationActivated(); }

Q_SIGNALS:
    void applicationActivated();

private:
    Links links_;
    PermissionAccess& permissions_;
    FnDictationSettings& fnDictation_;
    LevelProbeMaker& probes_;
};

} // namespace zv
