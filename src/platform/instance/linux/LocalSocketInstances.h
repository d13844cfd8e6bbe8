#pragma once

#include "platform/instance/Instances.h"

#include <QObject>
#include <QPointer>

#include <optional>

class QLocalServer;
class QLocalSocket;

namespace zv {

// Each running copy listens on "<pid>.sock" in a private (0700) registry folder. A copy counts
// only when the kernel vouches for it: the socket's peer credentials (SO_PEERCRED) name this user,
// and the peer's /proc/<pid>/exe names this program's file (or that file, replaced on disk since).
// The same test guards the listening side, so no other program and no other user can make a
// copy quit, show its window or open a URL. One request per connection, a line of text:
// "quit", "show" or "open <url>".
class LocalSocketInstances final : public Instances {
    Q_OBJECT
public:
    // Defaults: the registry below the runtime folder, this process and its program file.
    LocalSocketInstances();
    LocalSocketInstances(QString registryFolder, QString ownExecutable);
    ~LocalSocketInstances() override;

    bool listen() override;
    void stopListening() override;
    std::vector<InstancePeer> others() override;
    bool isTerminated(const InstancePeer& peer) override;
    bool requestQuit(const InstancePeer& peer) override;
    bool forceQuit(const InstancePeer& peer) override;
    bool requestShowMainWindow(const InstancePeer& peer) override;
    bool openURL(const InstancePeer& peer, const QUrl& url) override;
    InstancePeer self() const override;

    const QString& registryFolder() const { return folder_; }

    // The program file a /proc/<pid>/exe link names, without the kernel's " (deleted)" mark;
    // `replaced` tells whether the mark was there. Nothing when the link cannot be read.
    static std::optional<QString> programOf(std::int64_t pid, bool* replaced = nullptr);
    // Field 22 of /proc/<pid>/stat; nothing for a process that is gone or a zombie.
    static std::optional<std::uint64_t> startTimeOf(std::int64_t pid);

private:
    // The verified peer on a connected socket, or nothing.
    std::optional<InstancePeer> verifiedPeer(int fd) const;
    bool send(const InstancePeer& peer, const QByteArray& line);
    void accept();
    void serve(QLocalSocket* socket);
    bool registryUsable() const;

    QString folder_;
    QString ownProgram_;
    QLocalServer* server_ = nullptr;
};

} // namespace zv
