#include "shell/FrontApplication.h"

#include "editing/EditOverrideService.h"
#include "fields/AppActivation.h"
#include "fields/FieldTextAccessor.h"
#include "fields/FrontmostContext.h"
#include "fields/Interruption.h"
#include "fields/StartField.h"
#include "models/Language.h"
#include "platform/activation/Activation.h"
#include "platform/relaunch/Relauncher.h"
#include "shell/PrivacyPanes.h"
#include "stores/DictionaryStore.h"
#include "stores/LibraryTextModules.h"
#include <QCoreApplication>

namespace zv {

std::optional<RunningApplication> FrontApplication::frontmostOther() const {
    return services_.fields ? ::zv::frontmostOtherApplication(*services_.fields) : std::nullopt;
}

std::optional<QString> FrontApplication::contextKey(const QString& bundleID,
                                                    const std::optional<QString>& host) const {
    return services_.context ? services_.context->map().category(bundleID, host) : std::nullopt;
}

namespace {

// The read runs on the bounded accessibility queue with its own copy of the table and no reader,
// so a late answer finds nothing gone.
class TableContextCategoryRead final : public ContextCategoryRead {
public:
    TableContextCategoryRead(FieldTextAccessor* fields, AppContextMap map)
        : fields_(fields), map_(std::move(map)) {}
    std::optional<QString> categoryOf(const RunningApplication& app) const override {
        return FrontmostContextReader::contextCategory(*fields_, map_, app);
    }

private:
    FieldTextAccessor* fields_;
    const AppContextMap map_;
};

} // namespace

std::shared_ptr<const ContextCategoryRead> FrontApplication::contextCategoryReader() const {
    if (!services_.context)
        return nullptr;
    return std::make_shared<const TableContextCategoryRead>(services_.fields, services_.context->map());
}

std::optional<QString> FrontApplication::pageHost(const RunningApplication& app) const {
    FrontmostContextReader* context = services_.context;
    if (!context || !context->map().browsers.contains(app.bundleId))
        return std::nullopt;
    context->activateAccessibility(app);
    const std::optional<QString> host = context->pageHost(app.pid);
    return host ? std::optional(host->toLower()) : std::nullopt;
}

std::optional<EditOverrideRule> FrontApplication::editOverride(const QString& bundleID,
                                                               const std::optional<QString>& host) const {
    return services_.overrides ? services_.overrides->rule(EditTarget{bundleID, host}) : std::nullopt;
}

void FrontApplication::prewarmContext() {
    if (services_.context)
        services_.context->prewarm();
}

void FrontApplication::releaseContextWarmup() {
    if (services_.context)
        services_.context->restore();
}

void FrontApplication::restoreWokenApps() {
    if (auto waker = services_.waker.lock())
        waker->restoreAll();
}

UserInputSnapshot userInputNow() {
    const UserInputObserver* observer = UserInputObserver::shared();
    return observer ? observer->snapshot() : UserInputSnapshot{};
}

std::optional<UserInputSnapshot> FrontApplication::inputSnapshot() const {
    return userInputNow();
}

bool FrontApplication::relaunchApp() {
    return services_.relauncher &&
           UILanguage::relaunchApp(*services_.relauncher, [] { QCoreApplication::quit(); });
}

void FrontApplication::openMicrophonePrivacySettings() {
    if (services_.privacy)
        ::zv::openMicrophonePrivacySettings(*services_.privacy);
}

void FrontApplication::openAccessibilityPrivacySettings() {
    if (services_.privacy)
        ::zv::openAccessibilityPrivacySettings(*services_.privacy);
}

bool FrontApplication::applicationActive() const {
    return services_.activation && services_.activation->isActive();
}

std::optional<DictationConfig::Inputs> FrontApplication::dictationInputs() const {
    const DictionaryStore* dictionary = services_.dictionary;
    if (!dictionary)
        return std::nullopt;
    DictationConfig::Inputs inputs;
    inputs.manualWords = dictionary->manualWords();
    for (const ReplacementRule& rule : dictionary->replacements())
        inputs.replacementRules.push_back({rule.original, rule.replacement, rule.enabled});
    inputs.textModuleNames = textModuleNamesFor(services_.textModules);
    return inputs;
}

} // namespace zv
