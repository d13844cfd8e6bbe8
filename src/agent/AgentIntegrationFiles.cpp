#include "agent/AgentIntegrationFiles.h"

#include "base/Uuid.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace zv {

namespace detail_AgentIntegrationFiles {

struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd >= 0)
            ::close(fd);
    }
};

bool allesSchreiben(int fd, const char* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    return true;
}

double sekunden(const timespec& t) {
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

QString ordnerVon(const QString& pfad) {
    return QFileInfo(pfad).path();
}

} // namespace detail_AgentIntegrationFiles

std::string agentNativ(const QString& pfad) {
    return QFile::encodeName(pfad).toStdString();
}

bool agentDateiAtomarSchreiben(const QString& ziel, const QString& tempPrefix, const QByteArray& bytes,
                               unsigned mode) {
    using namespace detail_AgentIntegrationFiles;
    const std::string temp =
        agentNativ(ordnerVon(ziel) + QLatin1Char('/') + tempPrefix + QString::fromStdString(makeUuidText()));
    {
        Fd t(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode & 0777));
        if (t.fd < 0)
            return false;
        // The umask may have taken bits away.
        if (::fchmod(t.fd, mode & 0777) != 0 ||
            !allesSchreiben(t.fd, bytes.constData(), std::size_t(bytes.size())) || ::fsync(t.fd) != 0) {
            ::unlink(temp.c_str());
            return false;
        }
    }
    if (::rename(temp.c_str(), agentNativ(ziel).c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

QString agentHelferStandardQuelle() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/zelvan-agent");
}

std::expected<bool, AgentDateiFehler> agentHelferKopieren(const QString& ziel, const QString& verzeichnis,
                                                          const std::optional<QString>& quelle) {
    using namespace detail_AgentIntegrationFiles;
    const std::string source = agentNativ(quelle.value_or(agentHelferStandardQuelle()));
    if (!wire::agentVerzeichnisHaerten(agentNativ(verzeichnis)))
        return std::unexpected(AgentDateiFehler::verzeichnis);
    Fd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat src {};
    if (in.fd < 0 || ::fstat(in.fd, &src) != 0 || !S_ISREG(src.st_mode))
        return std::unexpected(AgentDateiFehler::quelleFehlt);

    // Current: same size, modification times less than a second apart, and a safe file of ours.
    const std::string target = agentNativ(ziel);
    struct stat dst {};
    if (::lstat(target.c_str(), &dst) == 0 && dst.st_size == src.st_size &&
        std::fabs(sekunden(dst.st_mtim) - sekunden(src.st_mtim)) < 1.0 &&
        wire::agentDateiPruefen(target, 0700))
        return false;

    const std::string temp = agentNativ(verzeichnis + QStringLiteral("/zelvan-agent.tmp-") +
                                        QString::fromStdString(makeUuidText()));
    ::unlink(temp.c_str());
    {
        Fd out(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700));
        if (out.fd < 0)
            return std::unexpected(AgentDateiFehler::schreiben);
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(in.fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 || (n > 0 && !allesSchreiben(out.fd, buffer, std::size_t(n)))) {
                ::unlink(temp.c_str());
                return std::unexpected(n < 0 ? AgentDateiFehler::quelleFehlt : AgentDateiFehler::schreiben);
            }
            if (n == 0)
                break;
        }
        if (::fchmod(out.fd, 0700) != 0) {
            ::unlink(temp.c_str());
            return std::unexpected(AgentDateiFehler::rechte);
        }
        const timespec zeiten[2] = {src.st_atim, src.st_mtim};
        (void)::futimens(out.fd, zeiten);
        if (::fsync(out.fd) != 0) {
            ::unlink(temp.c_str());
            return std::unexpected(AgentDateiFehler::schreiben);
        }
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        ::unlink(temp.c_str());
        return std::unexpected(AgentDateiFehler::schreiben);
    }
    if (!wire::agentDateiPruefen(target, 0700))
        return std::unexpected(AgentDateiFehler::rechte);
    return true;
}

bool agentSupportVerzeichnisRaeumen(const QString& verzeichnis) {
    const std::string pfad = agentNativ(verzeichnis);
    if (const auto geprueft = wire::agentVerzeichnisPruefen(pfad); !geprueft)
        return geprueft.error() == wire::AgentPathHardeningError::missing;
    agentBaumEntfernen(verzeichnis);
    struct stat st {};
    return ::lstat(pfad.c_str(), &st) != 0;
}

bool agentEintragEntfernen(const QString& pfad) {
    const std::string p = agentNativ(pfad);
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0)
        return true;
    if (S_ISDIR(st.st_mode))
        return false;
    return ::unlink(p.c_str()) == 0 || errno == ENOENT;
}

void agentBaumEntfernen(const QString& pfad) {
    // remove_all removes a link itself and never descends through one.
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(agentNativ(pfad)), ec);
}

} // namespace zv
