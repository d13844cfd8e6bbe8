// Writing styles: switches and options per program group, gated by tester access.

#include "fields/FrontmostContext.h"
#include "models/ContentModule.h"
#include "stores/SettingsStore.h"

namespace zv {

bool SettingsStore::isStyleGroupEnabled(StyleGroup group) const {
    if (group == StyleGroup::other || !testerUIActive_)
        return true;
    return styleValues_.value(styleSwitchKey(group), true);
}

bool SettingsStore::styleOption(StyleOption option, StyleGroup group) const {
    if (testerUIActive_) {
        const auto stored = styleValues_.constFind(styleKey(option, group));
        if (stored != styleValues_.constEnd())
            return stored.value();
    }
    return builtInDefault(option, group);
}

void SettingsStore::setStyleGroupEnabled(StyleGroup group, bool value) {
    if (group == StyleGroup::other)
        return;
    StyleValues values = styleValues_;
    values.insert(styleSwitchKey(group), value);
    setStyleValues(values);
}

void SettingsStore::setStyleOption(StyleOption option, StyleGroup group, bool value) {
    StyleValues values = styleValues_;
    values.insert(styleKey(option, group), value);
    setStyleValues(values);
}

StyleFlags SettingsStore::styleFlags(const std::optional<QString>& category) const {
    StyleGroup group = StyleGroup::other;
    if (category) {
        // A specialty module's context writes as its profession does, without style changes.
        if (ContentModule::byContextKey().contains(*category))
            return StyleFlags{};
        if (const auto named = fromRaw<StyleGroup>(*category); named && isStyleGroupEnabled(*named))
            group = *named;
    }
    return StyleFlags{styleOption(StyleOption::dropFinalPeriod, group),
                      styleOption(StyleOption::fewerCommas, group),
                      styleOption(StyleOption::lowercase, group)};
}

std::optional<QString> SettingsStore::cleanupCategory(const std::optional<QString>& category) const {
    if (category && FrontmostContextReader::emailCategories().contains(*category) &&
        !styleOption(StyleOption::letterFormat, StyleGroup::email))
        return QStringLiteral("default");
    return category;
}

std::optional<QString> SettingsStore::wireCategory(const std::optional<QString>& category, bool flag) const {
    if (!category)
        return std::nullopt;
    const bool email = FrontmostContextReader::emailCategories().contains(*category);
    const bool becomesDefault = email && cleanupCategory(category) == QStringLiteral("default");
    if (!becomesDefault && flag && email)
        return std::nullopt;
    return category;
}

} // namespace zv
