#include "stores/LibraryTextModules.h"

#include "stores/TextModuleCommandRules.h"
#include "stores/TextModuleRules.h"
#include "stores/TextModuleStore.h"

namespace zv {

std::optional<QString> TextModuleTemplateRenderer::render(const QString& bodySource) const {
    const auto document = TextModuleDocument::parse(bodySource);
    return document ? std::optional(document->previewText()) : std::nullopt;
}

bool LibraryTextModules::usable() const {
    return store_ && store_->isLoaded();
}

bool LibraryTextModules::ready() const {
    return store_ && store_->isLoaded();
}

std::optional<TextModuleCommand> LibraryTextModules::match(const QString& text,
                                                           const std::optional<QString>& before,
                                                           const QString& language) const {
    if (!store_)
        return std::nullopt;
    return TextModuleCommandRules::match(before, text, language, store_->enabledModules());
}

void LibraryTextModules::recordUse(const QUuid& moduleID, WallTime usedAt) {
    if (store_)
        store_->recordUse(moduleID, usedAt);
}

void LibraryTextModules::advanceGeneration() {
    if (const auto starter = starter_.lock())
        starter->cancel();
}

std::optional<QStringList> textModuleNamesFor(const TextModuleStore* store) {
    if (!store || !store->isLoaded())
        return std::nullopt;
    // The names do not depend on the language; only the lead words do.
    return TextModuleCommandRules::speechHints(QString(), store->enabledModules(),
                                               [store](const QUuid& id) { return store->lastUsed(id); })
        .names;
}

} // namespace zv
