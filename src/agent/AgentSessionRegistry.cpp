#include "agent/AgentSessionRegistry.h"

#include "agent/AgentText.h"
#include "agent/wire/AgentJson.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QUuid>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace zv {

namespace detail_AgentSessionRegistry {

using Json = nlohmann::json;

constexpr qint64 kRecordLimit = 65536;
constexpr qint64 kSmallFileLimit = 262144;
constexpr qint64 kTailLimit = 262144;
constexpr qint64 kLineChunk = 65536;
constexpr qint64 kLineLimit = 1000000;
constexpr qint64 kReviewerSearchLimit = 8388608;

bool wholeMatch(const QRegularExpression& re, const QString& text) {
    return re.match(text).hasMatch();
}

// Opens a regular file without following a link at its last component, and checks the type
// on the open descriptor, so nothing can be swapped in between the check and the read.
struct RegularFile {
    int fd = -1;
    qint64 size = 0;
    explicit RegularFile(const QString& path) {
        const QByteArray native = QFile::encodeName(path);
        fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            return;
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            fd = -1;
            return;
        }
        size = qint64(st.st_size);
    }
    ~RegularFile() {
        if (fd >= 0)
            ::close(fd);
    }
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;
    bool ok() const { return fd >= 0; }
    // Reads up to `max` bytes at the current position; nothing on a read error.
    std::optional<QByteArray> readUpTo(qint64 max) const {
        QByteArray out;
        char buffer[65536];
        while (out.size() < max) {
            const qint64 want = std::min<qint64>(qint64(sizeof buffer), max - out.size());
            const ssize_t n = ::read(fd, buffer, std::size_t(want));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return std::nullopt;
            }
            if (n == 0)
                break;
            out.append(buffer, qsizetype(n));
        }
        return out;
    }
};

std::optional<Json> parseJson(const QByteArray& bytes) {
    return wire::parseAgentJson(std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

// A small JSON file holding an object; none when it is missing, too large or anything else.
std::optional<Json> jsonObjectFile(const QString& path) {
    const auto bytes = agentKleineDatei(path);
    if (!bytes)
        return std::nullopt;
    auto json = parseJson(*bytes);
    if (!json || !json->is_object())
        return std::nullopt;
    return json;
}

const Json* member(const Json& o, const char* key) {
    if (!o.is_object())
        return nullptr;
    auto it = o.find(key);
    return it == o.end() ? nullptr : &*it;
}

QString qstr(const Json& j) {
    return QString::fromStdString(j.get_ref<const std::string&>());
}

bool ownedDirectoryNotShared(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

} // namespace detail_AgentSessionRegistry

bool agentSitzungsIdGueltig(const QString& sessionId) {
    static const QRegularExpression re(QStringLiteral("\\A[A-Za-z0-9_-]{1,128}\\z"));
    return detail_AgentSessionRegistry::wholeMatch(re, sessionId);
}

bool agentNachrichtenSocketPfadGueltig(const QString& path) {
    static const QRegularExpression re(
        QStringLiteral("\\A/(private/)?tmp/cc-socks(-[0-9]+)?/[^/\\x{0}-\\x{1f}]+\\.sock\\z"));
    return path.toUtf8().size() < 104 && detail_AgentSessionRegistry::wholeMatch(re, path);
}

bool agentNachrichtenTokenGueltig(const QString& token) {
    static const QRegularExpression re(QStringLiteral("\\A[0-9a-f]{16,128}\\z"));
    return detail_AgentSessionRegistry::wholeMatch(re, token);
}

std::optional<QString> agentSitzungsnameBereinigen(const nlohmann::json* value) {
    if (!value || !value->is_string())
        return std::nullopt;
    const QString name =
        agentWhitespaceZusammenfassen(agentTextBereinigen(detail_AgentSessionRegistry::qstr(*value)));
    if (name.isEmpty())
        return std::nullopt;
    return agentKuerzen(name, 80);
}

AgentSessionRegistry AgentSessionRegistry::forHome(const QString& home) {
    return AgentSessionRegistry(home + QStringLiteral("/.claude/sessions"));
}

std::optional<AgentSessionRegistry::Eintrag> AgentSessionRegistry::eintragDeuten(const QByteArray& bytes) {
    using namespace detail_AgentSessionRegistry;
    const auto json = parseJson(bytes);
    if (!json || !json->is_object())
        return std::nullopt;
    const Json* sid = member(*json, "sessionId");
    if (!sid || !sid->is_string() || qstr(*sid).trimmed().isEmpty())
        return std::nullopt;
    Eintrag e;
    e.sessionId = *agentHartKuerzen(qstr(*sid), 256);
    e.name = agentSitzungsnameBereinigen(member(*json, "name"));
    if (const Json* s = member(*json, "status"); s && s->is_string()) {
        const QString status = qstr(*s);
        if (status == QLatin1String("idle") || status == QLatin1String("busy"))
            e.status = status;
    }
    if (const Json* h = member(*json, "hostSessionId"); h && h->is_string()) {
        static const QRegularExpression re(QStringLiteral("\\Alocal_[0-9a-fA-F-]{36}\\z"));
        if (wholeMatch(re, qstr(*h)))
            e.hostSessionId = qstr(*h);
    }
    if (const Json* p = member(*json, "messagingSocketPath"); p && p->is_string())
        if (agentNachrichtenSocketPfadGueltig(qstr(*p)))
            e.messagingSocketPath = qstr(*p);
    if (const Json* c = member(*json, "cwd"); c && c->is_string())
        e.cwd = agentHartKuerzen(qstr(*c), 1024);
    if (const Json* u = member(*json, "updatedAt"); u && u->is_number())
        e.aktualisiert = u->get<double>();
    else if (const Json* s = member(*json, "startedAt"); s && s->is_number())
        e.aktualisiert = s->get<double>();
    return e;
}

QMap<QString, AgentSessionRegistry::Eintrag> AgentSessionRegistry::lesen() const {
    using namespace detail_AgentSessionRegistry;
    QMap<QString, Eintrag> out;
    DIR* dir = ::opendir(QFile::encodeName(verzeichnis).constData());
    if (!dir)
        return out;
    QStringList names;
    while (dirent* entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name.endsWith(QLatin1String(".json")))
            names.append(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    if (names.size() > 200)
        names.resize(200);
    for (const QString& name : names) {
        RegularFile file(verzeichnis + QLatin1Char('/') + name);
        if (!file.ok() || file.size > kRecordLimit)
            continue;
        const auto bytes = file.readUpTo(kRecordLimit + 1);
        if (!bytes || bytes->size() > kRecordLimit)
            continue;
        auto entry = eintragDeuten(*bytes);
        if (!entry)
            continue;
        auto present = out.find(entry->sessionId);
        if (present != out.end() && present->aktualisiert >= entry->aktualisiert)
            continue;
        out.insert(entry->sessionId, std::move(*entry));
    }
    return out;
}

std::optional<AgentSessionRegistry::Eintrag> AgentSessionRegistry::eintrag(const QString& sessionId) const {
    const auto all = lesen();
    const auto it = all.constFind(sessionId);
    if (it == all.constEnd())
        return std::nullopt;
    return *it;
}

AgentAgentenAblage AgentAgentenAblage::forHome(const QString& home) {
    return AgentAgentenAblage(home + QStringLiteral("/.codex"), home + QStringLiteral("/.grok"));
}

std::optional<QString>
AgentAgentenAblage::codexSitzungsdatei(const QString& sessionId,
                                       const std::optional<QString>& transcriptPath) const {
    if (!agentSitzungsIdGueltig(sessionId) || !transcriptPath || transcriptPath->isEmpty())
        return std::nullopt;
    // Both sides are resolved through links, so a link inside the tree cannot lead out of it.
    const auto resolve = [](const QString& path) -> std::optional<QString> {
        char* real = ::realpath(QFile::encodeName(QDir::cleanPath(path)).constData(), nullptr);
        if (!real)
            return std::nullopt;
        QString out = QFile::decodeName(real);
        ::free(real);
        return out;
    };
    const auto root = resolve(codexHome + QStringLiteral("/sessions"));
    const auto file = resolve(*transcriptPath);
    if (!root || !file)
        return std::nullopt;
    const QString prefix = *root + QLatin1Char('/');
    if (!file->startsWith(prefix))
        return std::nullopt;
    const QString last = file->mid(file->lastIndexOf(QLatin1Char('/')) + 1);
    if (!last.endsWith(QLatin1Char('-') + sessionId + QStringLiteral(".jsonl")))
        return std::nullopt;
    return file;
}

std::optional<bool>
AgentAgentenAblage::codexHintergrundlauf(const QString& sessionId,
                                         const std::optional<QString>& transcriptPath) const {
    using namespace detail_AgentSessionRegistry;
    const auto file = codexSitzungsdatei(sessionId, transcriptPath);
    if (!file)
        return std::nullopt;
    const auto line = agentErsteZeile(*file);
    if (!line)
        return std::nullopt;
    const auto json = parseJson(*line);
    if (!json || !json->is_object())
        return std::nullopt;
    const Json* type = member(*json, "type");
    const Json* payload = member(*json, "payload");
    if (!type || !type->is_string() || qstr(*type) != QLatin1String("session_meta") || !payload ||
        !payload->is_object())
        return std::nullopt;
    const Json* source = member(*payload, "source");
    if (!source)
        return std::nullopt;
    if (source->is_string()) {
        const QString s = qstr(*source);
        return s == QLatin1String("exec") || s == QLatin1String("mcp");
    }
    if (source->is_object())
        return true;
    return std::nullopt;
}

std::optional<bool>
AgentAgentenAblage::codexPrueftFreigabenSelbst(const QString& sessionId,
                                               const std::optional<QString>& transcriptPath) const {
    const auto file = codexSitzungsdatei(sessionId, transcriptPath);
    if (!file)
        return std::nullopt;
    const auto value = agentJsonTextwertSuchen("approvals_reviewer", *file,
                                               detail_AgentSessionRegistry::kReviewerSearchLimit);
    if (!value)
        return std::nullopt;
    return *value != QLatin1String("user");
}

std::optional<QString> AgentAgentenAblage::codexSitzungsname(const QString& sessionId) const {
    using namespace detail_AgentSessionRegistry;
    if (!agentSitzungsIdGueltig(sessionId))
        return std::nullopt;
    const auto tail = agentDateiende(codexHome + QStringLiteral("/session_index.jsonl"));
    if (!tail)
        return std::nullopt;
    const QStringList lines = QString::fromUtf8(*tail).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        if (!it->contains(sessionId))
            continue;
        const auto json = parseJson(it->toUtf8());
        if (!json || !json->is_object())
            continue;
        const Json* id = member(*json, "id");
        if (!id || !id->is_string() || qstr(*id) != sessionId)
            continue;
        return agentSitzungsnameBereinigen(member(*json, "thread_name"));
    }
    return std::nullopt;
}

std::optional<QString> AgentAgentenAblage::grokSitzungsordner(const QString& sessionId) const {
    if (!agentSitzungsIdGueltig(sessionId))
        return std::nullopt;
    const QString sessions = grokHome + QStringLiteral("/sessions");
    DIR* dir = ::opendir(QFile::encodeName(sessions).constData());
    if (!dir)
        return std::nullopt;
    std::optional<QString> found;
    int examined = 0;
    while (dirent* entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name == QLatin1String(".") || name == QLatin1String(".."))
            continue;
        if (++examined > 500)
            break;
        const QString candidate = sessions + QLatin1Char('/') + name + QLatin1Char('/') + sessionId;
        struct stat st {};
        if (::stat(QFile::encodeName(candidate).constData(), &st) == 0 && S_ISDIR(st.st_mode)) {
            found = candidate;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

std::optional<bool> AgentAgentenAblage::grokHintergrundlauf(const QString& sessionId) const {
    using namespace detail_AgentSessionRegistry;
    const auto folder = grokSitzungsordner(sessionId);
    if (!folder)
        return std::nullopt;
    const auto json = jsonObjectFile(*folder + QStringLiteral("/prompt_context.json"));
    if (!json)
        return std::nullopt;
    const Json* flag = member(*json, "is_non_interactive");
    if (!flag || !flag->is_boolean())
        return std::nullopt;
    return flag->get<bool>();
}

std::optional<QString> AgentAgentenAblage::grokSitzungsname(const QString& sessionId) const {
    using namespace detail_AgentSessionRegistry;
    const auto folder = grokSitzungsordner(sessionId);
    if (!folder)
        return std::nullopt;
    const auto json = jsonObjectFile(*folder + QStringLiteral("/summary.json"));
    if (!json)
        return std::nullopt;
    return agentSitzungsnameBereinigen(member(*json, "generated_title"));
}

std::optional<QByteArray> agentKleineDatei(const QString& path) {
    using namespace detail_AgentSessionRegistry;
    RegularFile file(path);
    if (!file.ok() || file.size > kSmallFileLimit)
        return std::nullopt;
    auto bytes = file.readUpTo(kSmallFileLimit + 1);
    if (!bytes || bytes->size() > kSmallFileLimit)
        return std::nullopt;
    return bytes;
}

std::optional<QByteArray> agentDateiende(const QString& path) {
    using namespace detail_AgentSessionRegistry;
    RegularFile file(path);
    if (!file.ok())
        return std::nullopt;
    if (file.size > kTailLimit)
        (void)::lseek(file.fd, off_t(file.size - kTailLimit), SEEK_SET);
    return file.readUpTo(kTailLimit);
}

std::optional<QByteArray> agentErsteZeile(const QString& path) {
    using namespace detail_AgentSessionRegistry;
    RegularFile file(path);
    if (!file.ok())
        return std::nullopt;
    QByteArray collected;
    while (true) {
        const auto chunk = file.readUpTo(kLineChunk);
        if (!chunk || chunk->isEmpty())
            return std::nullopt;
        const qsizetype newline = chunk->indexOf('\n');
        if (newline >= 0) {
            collected.append(chunk->constData(), newline);
            if (collected.size() > kLineLimit)
                return std::nullopt;
            return collected;
        }
        collected.append(*chunk);
        if (collected.size() > kLineLimit - 1)
            return std::nullopt;
    }
}

std::optional<QString> agentJsonTextwertSuchen(const QByteArray& key, const QString& path, qint64 byteLimit) {
    using namespace detail_AgentSessionRegistry;
    RegularFile file(path);
    if (!file.ok())
        return std::nullopt;
    const qint64 lower = std::max<qint64>(0, file.size - byteLimit);
    const QByteArray needle = '"' + key + "\":\"";
    qint64 windowEnd = file.size;
    while (true) {
        const qint64 windowStart = std::max(lower, windowEnd - kTailLimit);
        const qint64 readEnd = std::min(file.size, windowEnd + 256);
        if (::lseek(file.fd, off_t(windowStart), SEEK_SET) < 0)
            return std::nullopt;
        const auto bytes = file.readUpTo(readEnd - windowStart);
        if (!bytes)
            return std::nullopt;
        const qsizetype at = bytes->lastIndexOf(needle);
        if (at < 0) {
            if (windowStart <= lower)
                return std::nullopt;
            windowEnd = windowStart;
            continue;
        }
        const qsizetype valueStart = at + needle.size();
        const qsizetype quote = bytes->indexOf('"', valueStart);
        if (quote < 0 || quote - valueStart > 64)
            return std::nullopt;
        return QString::fromUtf8(bytes->mid(valueStart, quote - valueStart));
    }
}

QByteArray agentSitzungsnachricht(const QString& text, const std::optional<QString>& token,
                                  const std::optional<QString>& language) {
    using Json = nlohmann::json;
    QByteArray out;
    try {
        if (token && !token->isEmpty()) {
            const Json auth = {{"type", "auth"}, {"token", token->toStdString()}};
            out += QByteArray::fromStdString(auth.dump()) + '\n';
        }
        const QString prefix = (language && *language == QLatin1String("en"))
                                   ? QStringLiteral("User's spoken reply via ZelvanVoice:\n")
                                   : QStringLiteral("Sprachantwort des Nutzers über ZelvanVoice:\n");
        const Json message = {
            {"type", "user"},
            {"message", {{"role", "user"}, {"content", (prefix + text).toStdString()}}},
            {"msg_id", QUuid::createUuid().toString(QUuid::WithoutBraces).toLower().toStdString()},
            {"from_name", "ZelvanVoice"}};
        out += QByteArray::fromStdString(message.dump()) + '\n';
    } catch (...) {
        return {};
    }
    return out;
}

bool agentNachrichtenSocketVertraut(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    if (!S_ISSOCK(st.st_mode) || st.st_uid != ::getuid())
        return false;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString parent = slash <= 0 ? QStringLiteral("/") : path.left(slash);
    return detail_AgentSessionRegistry::ownedDirectoryNotShared(parent);
}

bool agentSitzungsnachrichtSenden(const QByteArray& bytes, const QString& path) {
    if (bytes.isEmpty() || !agentNachrichtenSocketVertraut(path))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    const auto fail = [fd] {
        ::close(fd);
        return false;
    };
    const QByteArray native = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (native.size() > 103)
        return fail();
    std::memcpy(address.sun_path, native.constData(), std::size_t(native.size()));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (errno != EINPROGRESS && errno != EAGAIN)
            return fail();
        pollfd p{fd, POLLOUT, 0};
        int ready;
        do {
            ready = ::poll(&p, 1, 500);
        } while (ready < 0 && errno == EINTR);
        if (ready <= 0)
            return fail();
        int pending = 0;
        socklen_t len = sizeof pending;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &pending, &len) != 0 || pending != 0)
            return fail();
    }
    // The reply is private: only a listener of the same user may receive it.
    ucred peer{};
    socklen_t peerLength = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &peerLength) != 0 || peer.uid != ::getuid())
        return fail();
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return fail();
    timeval timeout{2, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n =
            ::send(fd, bytes.constData() + written, std::size_t(bytes.size() - written), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return fail();
        written += n;
    }
    ::close(fd);
    return true;
}

} // namespace zv
