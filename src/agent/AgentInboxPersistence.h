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
    // Items of a readable file that did not decode; they are left out of `items`.
    int unreadableItems = 0;
    // Where the file went that could not be read whole ("inbox.json.unreadable-<UUID>"): a copy of
    // one that read but did not decode, or the file itself (a link stays a link) when it could not
    // be read at all, moved before the next write creates a new one.
    std::optional<QString> setAside;
    // The file could not be read nor moved out of the way: it must not be written over.
    bool untouchable = false;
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
    // Every item that decodes, and how many did not; none when the file itself is unreadable.
    struct Readable {
        QList<AgentInboxItem> items;
        int unreadable = 0;
    };
    static std::optional<Readable> decodeReadable(const QByteArray& bytes);
};

} // namespace zv
