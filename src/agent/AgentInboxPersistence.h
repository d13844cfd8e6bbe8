#pragma once
// The inbox file "inbox.json" in the private agent folder: read on load, written whole and
// atomically, deleted on a wipe. Every path is checked without following links.
#include "agent/AgentInboxItem.h"

#include <QByteArray>
#include <expected>

namespace zv {

class ApplicationPaths;

enum class AgentInboxSaveError { untrustedDirectory, encodingFailed, writeFailed };

struct AgentInboxLoad {
    QList<AgentInboxItem> items;
    bool discarded = false;
};

struct AgentInboxPersistence {
    QString directory;

    // <application support>/agent; nothing when the support folder cannot be determined.
    static std::optional<AgentInboxPersistence> standard(const ApplicationPaths& paths);

    QString filePath() const { return directory + QStringLiteral("/inbox.json"); }
    AgentInboxLoad load() const;
    std::expected<void, AgentInboxSaveError> save(const QList<AgentInboxItem>& items) const;
    // False: refused, the folder is not trusted.
    bool remove() const;

    static QByteArray encode(const QList<AgentInboxItem>& items);
    static std::optional<QList<AgentInboxItem>> decode(const QByteArray& bytes);
};

} // namespace zv
