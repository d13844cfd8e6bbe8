#include "agent/AgentInboxPersistence.h"

#include "agent/wire/AgentJson.h"
#include "agent/wire/AgentSupportFiles.h"
#include "base/Uuid.h"
#include "foundation/ApplicationPaths.h"
#include "foundation/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <stdio.h>

namespace zv {

namespace detail_AgentInboxPersistence {
std::string native(const QString& path) {
    return QFile::encodeName(path).toStdString();
}
constexpr qint64 kMaxFileBytes = qint64(64) << 20;
QString asideName(const QString& file) {
    return file + QStringLiteral(".unreadable-") + QString::fromStdString(makeUuidText());
}
} // namespace detail_AgentInboxPersistence

std::optional<AgentInboxPersistence> AgentInboxPersistence::standard(const ApplicationPaths& paths) {
    const QString support = paths.applicationSupport();
    if (support.isEmpty())
        return std::nullopt;
    return AgentInboxPersistence{support + QStringLiteral("/agent")};
}

QByteArray AgentInboxPersistence::encode(const QList<AgentInboxItem>& items) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& item : items)
        list.push_back(agentItemToJson(item));
    const nlohmann::json file = {{"schemaVersion", 1}, {"items", std::move(list)}};
    return QByteArray::fromStdString(file.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

std::optional<QList<AgentInboxItem>> AgentInboxPersistence::decode(const QByteArray& bytes) {
    auto read = decodeReadable(bytes);
    if (!read || read->unreadable > 0)
        return std::nullopt;
    return std::move(read->items);
}

std::optional<AgentInboxPersistence::Readable>
AgentInboxPersistence::decodeReadable(const QByteArray& bytes) {
    const auto parsed = wire::parseAgentJson(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    if (!parsed || !parsed->is_object())
        return std::nullopt;
    const nlohmann::json& json = *parsed;
    const auto schema = json.find("schemaVersion");
    const auto items = json.find("items");
    if (schema == json.end() || !schema->is_number_integer() || items == json.end() || !items->is_array())
        return std::nullopt;
    if (schema->get<qint64>() != 1)
        return std::nullopt;
    Readable out;
    out.items.reserve(qsizetype(items->size()));
    for (const auto& element : *items) {
        if (auto item = agentItemFromJson(element))
            out.items.append(std::move(*item));
        else
            ++out.unreadable;
    }
    return out;
}

AgentInboxLoad AgentInboxPersistence::load() const {
    using namespace detail_AgentInboxPersistence;
    const QString file = filePath();
    if (!QFileInfo::exists(file))
        return {};
    const AgentInboxLoad discarded{{}, true};
    if (!wire::agentVerzeichnisHaerten(native(directory)))
        return discarded;
    // Opened without following a link; the type is checked again on the open descriptor.
    std::expected<QByteArray, FileError> bytes = std::unexpected(FileError::Unsafe);
    if (wire::agentDateiPruefen(native(file)))
        bytes = readRegularFile(file, kMaxFileBytes);
    if (!bytes) {
        // A link, another user's file, one too large or without read permission: it holds items
        // this store does not know. It goes aside as it is, and only then may a new file be written.
        AgentInboxLoad out = discarded;
        const QString aside = asideName(file);
        if (::renameat2(AT_FDCWD, native(file).c_str(), AT_FDCWD, native(aside).c_str(), RENAME_NOREPLACE) ==
            0)
            out.setAside = aside;
        else
            out.untouchable = true;
        return out;
    }
    auto read = decodeReadable(*bytes);
    if (read && read->unreadable == 0)
        return {std::move(read->items), false};
    // Read, but not whole: the next write would replace what could not be read, so a copy of the
    // file as it is stays beside it.
    AgentInboxLoad out;
    out.discarded = !read;
    if (read) {
        out.items = std::move(read->items);
        out.unreadableItems = read->unreadable;
    }
    const QString aside = asideName(file);
    if (writeFileAtomically(aside, *bytes))
        out.setAside = aside;
    return out;
}

std::expected<void, AgentInboxSaveError>
AgentInboxPersistence::save(const QList<AgentInboxItem>& items) const {
    using namespace detail_AgentInboxPersistence;
    if (!wire::agentVerzeichnisHaerten(native(directory)))
        return std::unexpected(AgentInboxSaveError::untrustedDirectory);
    const QByteArray bytes = encode(items);
    if (bytes.isEmpty())
        return std::unexpected(AgentInboxSaveError::encodingFailed);
    // Temporary "inbox.json.tmp-<UUID>" with mode 0600, synced, renamed over the file, folder synced.
    if (!writeFileAtomically(filePath(), bytes))
        return std::unexpected(AgentInboxSaveError::writeFailed);
    return {};
}

bool AgentInboxPersistence::remove() const {
    using namespace detail_AgentInboxPersistence;
    if (!QFileInfo(directory).exists() && !QFileInfo(directory).isSymLink())
        return true;
    if (!wire::agentVerzeichnisHaerten(native(directory)))
        return false;
    QFile::remove(filePath());
    QDir dir(directory);
    const auto leftovers =
        dir.entryList({QStringLiteral("inbox.json.tmp-*"), QStringLiteral("inbox.json.unreadable-*")},
                      QDir::Files | QDir::System | QDir::Hidden);
    for (const QString& name : leftovers)
        QFile::remove(dir.filePath(name));
    return true;
}

} // namespace zv
