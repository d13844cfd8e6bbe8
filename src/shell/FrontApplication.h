#pragma once
// The front application and the platform around a dictation, on the field layer, the front
// context reader, the edit overrides, the privacy settings and the relauncher; what a dictation
// takes of the dictionary and the text modules.

#include "shell/FrontAppSeam.h"
#include <memory>

namespace zv {

class AccessibilityWaker;
class Activation;
class DictionaryStore;
class EditOverrideService;
class FieldTextAccessor;
class FrontmostContextReader;
class PrivacySettings;
class Relauncher;
class TextModuleStore;

// The user's key and click counters now (all zero before the input observer runs).
UserInputSnapshot userInputNow();

class FrontApplication final : public FrontAppSeam {
public:
    struct Services {
        FrontmostContextReader* context = nullptr;
        FieldTextAccessor* fields = nullptr;
        EditOverrideService* overrides = nullptr;
        std::weak_ptr<AccessibilityWaker> waker;
        PrivacySettings* privacy = nullptr;
        Relauncher* relauncher = nullptr;
        // What a dictation takes of the dictionary: the manual words and the replacement rules.
        DictionaryStore* dictionary = nullptr;
        // And of the text modules: their spoken names.
        TextModuleStore* textModules = nullptr;
        // Whether this application is the desktop's active one.
        Activation* activation = nullptr;
    };
    explicit FrontApplication(Services services) : services_(std::move(services)) {}

    std::optional<RunningApplication> frontmostOther() const override;
    std::optional<QString> contextKey(const QString& bundleID,
                                      const std::optional<QString>& host) const override;
    std::shared_ptr<const ContextCategoryRead> contextCategoryReader() const override;
    std::optional<QString> pageHost(const RunningApplication& app) const override;
    std::optional<EditOverrideRule> editOverride(const QString& bundleID,
                                                 const std::optional<QString>& host) const override;
    void prewarmContext() override;
    void releaseContextWarmup() override;
    void restoreWokenApps() override;
    // This application has the keyboard focus of the desktop.
    bool applicationActive() const override;
    std::optional<UserInputSnapshot> inputSnapshot() const override;
    std::optional<DictationConfig::Inputs> dictationInputs() const override;
    bool relaunchApp() override;
    void openMicrophonePrivacySettings() override;
    void openAccessibilityPrivacySettings() override;
    // The desktop has no browser extension preferences to open.
    void showSafariExtensionPreferences(const QString&) override {}

private:
    Services services_;
};

} // namespace zv
