#pragma once
// The front application and the platform around a dictation: which program is in front, its
// context category and edit override, the user's input counters, and the desktop's settings.

#include "editing/EditOverrideRule.h"
#include "paste/TextModule.h"
#include "platform/workspace/Workspace.h"
#include "stream/DictationConfig.h"
#include <QString>
#include <memory>
#include <optional>

namespace zv {

// Reads an application's context category (its page's for a browser) through its interface. It
// runs on the field layer's bounded queue and may outlive whoever made it: it holds its own copies
// of what it reads with.
class ContextCategoryRead {
public:
    virtual ~ContextCategoryRead() = default;
    virtual std::optional<QString> categoryOf(const RunningApplication& app) const = 0;
};

// The front application and the platform around a dictation.
class FrontAppSeam {
public:
    virtual ~FrontAppSeam() = default;
    virtual std::optional<RunningApplication> frontmostOther() const = 0;
    // The context category of an application and its page's host.
    virtual std::optional<QString> contextKey(const QString& bundleID,
                                              const std::optional<QString>& host) const = 0;
    // A reader of the context categories as they stand now; none without a context table.
    virtual std::shared_ptr<const ContextCategoryRead> contextCategoryReader() const = 0;
    // The host of the page a browser shows (lower-cased); none for other programs.
    virtual std::optional<QString> pageHost(const RunningApplication& app) const = 0;
    // The per-application edit override for an application and its page's host, if one applies.
    virtual std::optional<EditOverrideRule> editOverride(const QString& bundleID,
                                                         const std::optional<QString>& host) const = 0;
    virtual void prewarmContext() = 0;
    virtual void releaseContextWarmup() = 0;
    virtual void restoreWokenApps() = 0;
    virtual bool applicationActive() const = 0;
    // The user's input counters now.
    virtual std::optional<UserInputSnapshot> inputSnapshot() const = 0;
    virtual std::optional<DictationConfig::Inputs> dictationInputs() const = 0;
    virtual bool relaunchApp() = 0;
    virtual void openMicrophonePrivacySettings() = 0;
    virtual void openAccessibilityPrivacySettings() = 0;
    virtual void showSafariExtensionPreferences(const QString& extensionIdentifier) = 0;
};

} // namespace zv
