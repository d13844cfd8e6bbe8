// The user's changes to the text-module library: the checks every save passes (loaded, valid,
// within the library's caps, no name another module uses), staging a module as a pending upsert
// on the revision it is based on, the editor's test for changes made elsewhere, duplicates under
// a free title, and deletes. Every edit is in the snapshot file before it counts; an edit the file
// does not take is undone whole.

#include "stores/TextModuleStore.h"

#include "foundation/Scheduler.h"
#include "stores/TextModuleRules.h"

#include <QCoreApplication>
#include <QSet>

namespace zv::detail_TextModuleStoreEdits {

QString text(const char* source) {
    return QCoreApplication::translate("TextModuleStore", source);
}

struct UserText {
    QString operator()(const TextModuleEditErrorCase::Invalid&) const {
        return QCoreApplication::translate("TextModuleStore",
                                           "Der Textbaustein lässt sich so nicht speichern.");
    }
    QString operator()(const TextModuleEditErrorCase::NameTaken&) const {
        return QCoreApplication::translate("TextModuleStore",
                                           "Diesen Namen trägt schon ein anderer Textbaustein.");
    }
    QString operator()(const TextModuleEditErrorCase::Limit&) const {
        return QCoreApplication::translate("TextModuleStore", "Die Bibliothek ist voll.");
    }
    QString operator()(const TextModuleEditErrorCase::NotLoaded&) const {
        return QCoreApplication::translate("TextModuleStore", "Textbausteine sind noch nicht geladen.");
    }
    QString operator()(const TextModuleEditErrorCase::ChangedSinceOpened&) const {
        return QCoreApplication::translate(
            "TextModuleStore", "Dieser Textbaustein wurde inzwischen auf einem anderen Gerät geändert.");
    }
    QString operator()(const TextModuleEditErrorCase::Storage&) const {
        return QCoreApplication::translate(
            "TextModuleStore", "Nicht gespeichert: Die Ablage auf diesem Computer ist nicht beschreibbar.");
    }
};

} // namespace zv::detail_TextModuleStoreEdits

namespace zv {

QString userText(const TextModuleEditError& error) {
    return std::visit(detail_TextModuleStoreEdits::UserText{}, error);
}

TextModule TextModuleStore::newModule(const QString& title, const QStringList& aliases, const QString& body,
                                      bool isEnabled) {
    TextModule m;
    m.id = QUuid::createUuid();
    m.title = title;
    m.spokenAliases = aliases;
    m.bodySource = body;
    m.isEnabled = isEnabled;
    m.schemaVersion = 1;
    m.revision = 0;
    m.updatedAt = Scheduler::current().wallNow();
    return m;
}

std::optional<TextModuleStore::EditError> TextModuleStore::validateEdit(const TextModule& module,
                                                                        bool isNew) const {
    using namespace TextModuleEditErrorCase;
    if (!isLoaded_)
        return NotLoaded{};
    if (const auto code = TextModuleRules::validate(module.title, module.spokenAliases, module.bodySource,
                                                    module.schemaVersion))
        return Invalid{*code};
    QList<const TextModule*> others;
    for (const TextModule& m : modules_)
        if (m.id != module.id)
            others.append(&m);
    if (isNew && others.size() >= kMaxModules)
        return Limit{};
    qsizetype bytes = textModuleByteSize(module);
    for (const TextModule* m : others)
        bytes += textModuleByteSize(*m);
    if (bytes > kMaxLibraryBytes)
        return Limit{};
    QSet<QString> taken;
    for (const TextModule* m : others)
        for (const QString& key : textModuleMatchKeys(*m))
            taken.insert(key);
    for (const QString& key : textModuleMatchKeys(module))
        if (taken.contains(key))
            return NameTaken{key};
    return std::nullopt;
}

TextModuleStore::EditResult TextModuleStore::stageUpsert(const TextModule& module, int baseRevision) {
    TextModule stored = module;
    stored.updatedAt = Scheduler::current().wallNow();
    const auto it = pending_.find(module.id);
    const std::optional<Pending> previous = it == pending_.end() ? std::nullopt : std::optional(it->second);
    pending_[module.id] = Pending{TextModuleSyncRules::OpKind::upsert, baseRevision, stored,
                                  previous ? previous->sent : std::nullopt};
    if (!saveSnapshot()) {
        if (previous)
            pending_[module.id] = *previous;
        else
            pending_.erase(module.id);
        return std::unexpected(TextModuleEditErrorCase::Storage{});
    }
    rebuildModules();
    scheduleSync();
    return stored;
}

TextModuleStore::EditResult TextModuleStore::saveModule(const TextModule& module) {
    if (auto error = validateEdit(module, false))
        return std::unexpected(*error);
    int base = module.revision;
    if (const auto p = pending_.find(module.id); p != pending_.end())
        base = p->second.baseRevision;
    else if (const auto c = confirmed_.find(module.id); c != confirmed_.end())
        base = c->second.revision;
    return stageUpsert(module, base);
}

TextModuleStore::EditResult TextModuleStore::saveModule(const TextModule& module, const TextModule& opened) {
    const auto current = std::find_if(modules_.begin(), modules_.end(),
                                      [&module](const TextModule& m) { return m.id == module.id; });
    if (current == modules_.end() || !TextModuleSyncRules::sameContent(*current, opened))
        return std::unexpected(TextModuleEditErrorCase::ChangedSinceOpened{});
    return saveModule(module);
}

TextModuleStore::EditResult TextModuleStore::duplicateModule(const TextModule& module) {
    using namespace detail_TextModuleStoreEdits;
    QSet<QString> taken;
    for (const TextModule& m : modules_)
        for (const QString& key : textModuleMatchKeys(m))
            taken.insert(key);
    for (const QString& key : textModuleMatchKeys(module))
        taken.insert(key);
    QString title = QCoreApplication::translate("TextModuleStore", "%1 (Kopie)").arg(module.title);
    for (int n = 2; taken.contains(TextModuleRules::matchKey(title)); ++n)
        title = QCoreApplication::translate("TextModuleStore", "%1 (Kopie %2)").arg(module.title).arg(n);
    TextModule copy = newModule(title, {}, module.bodySource, module.isEnabled);
    if (auto error = validateEdit(copy, true))
        return std::unexpected(*error);
    return stageUpsert(copy, 0);
}

bool TextModuleStore::deleteModule(const QUuid& id) {
    const auto shown =
        std::find_if(modules_.begin(), modules_.end(), [&id](const TextModule& m) { return m.id == id; });
    if (shown == modules_.end())
        return false;
    const TextModule module = *shown;
    const auto it = pending_.find(id);
    const std::optional<Pending> previous = it == pending_.end() ? std::nullopt : std::optional(it->second);
    const std::optional<WallTime> used = lastUsed(id);
    if (previous && previous->baseRevision == 0 && !previous->sent) {
        // Created here and never sent: nothing goes to the service.
        pending_.erase(id);
    } else {
        int base = module.revision;
        if (const auto c = confirmed_.find(id); c != confirmed_.end())
            base = c->second.revision;
        else if (previous)
            base = previous->baseRevision;
        pending_[id] = Pending{TextModuleSyncRules::OpKind::remove, base, module,
                               previous ? previous->sent : std::nullopt};
    }
    lastUsed_.erase(id);
    if (!saveSnapshot()) {
        if (previous)
            pending_[id] = *previous;
        else
            pending_.erase(id);
        if (used)
            lastUsed_[id] = *used;
        return false;
    }
    rebuildModules();
    scheduleSync();
    return true;
}

} // namespace zv
