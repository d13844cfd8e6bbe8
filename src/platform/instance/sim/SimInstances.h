#pragma once

#include "platform/instance/Instances.h"

#include <QList>
#include <QString>

#include <optional>

namespace zv::sim {

// Scripted copies: each answers the requests the way a test sets, and every request is recorded.
class SimInstances final : public Instances {
public:
    struct Copy {
        InstancePeer peer;
        bool quitsWhenAsked = true; // ends on the polite request
        bool diesWhenForced = true; // ends on the forced one
        bool accepts = true;        // requests reach it
        bool terminated = false;
    };
    struct Sent {
        std::int64_t pid;
        QString request; // "quit", "kill", "show", "open <url>"
        bool operator==(const Sent&) const = default;
    };

    InstancePeer own{1000, 5000, false};
    std::vector<Copy> copies;
    QList<Sent> sent;
    bool listening = false;
    bool listenFails = false;

    bool listen() override {
        if (listenFails)
            return false;
        listening = true;
        return true;
    }
    void stopListening() override { listening = false; }
    std::vector<InstancePeer> others() override {
        std::vector<InstancePeer> out;
        for (const Copy& c : copies)
            if (!c.terminated)
                out.push_back(c.peer);
        return out;
    }
    bool isTerminated(const InstancePeer& peer) override {
        const Copy* c = find(peer);
        return !c || c->terminated;
    }
    bool requestQuit(const InstancePeer& peer) override {
        return send(peer, QStringLiteral("quit"),
                    [](Copy& c) { c.terminated = c.terminated || c.quitsWhenAsked; });
    }
    bool forceQuit(const InstancePeer& peer) override {
        return send(peer, QStringLiteral("kill"),
                    [](Copy& c) { c.terminated = c.terminated || c.diesWhenForced; });
    }
    bool requestShowMainWindow(const InstancePeer& peer) override {
        return send(peer, QStringLiteral("show"), [](Copy&) {});
    }
    bool openURL(const InstancePeer& peer, const QUrl& url) override {
        return send(peer, QStringLiteral("open ") + url.toString(), [](Copy&) {});
    }
    InstancePeer self() const override { return own; }

    Copy* find(const InstancePeer& peer) {
        for (Copy& c : copies)
            if (c.peer == peer)
                return &c;
        return nullptr;
    }

private:
    template <class F> bool send(const InstancePeer& peer, const QString& what, F effect) {
        Copy* c = find(peer);
        if (!c || c->terminated || !c->accepts)
            return false;
        sent.append({peer.pid, what});
        effect(*c);
        return true;
    }
};

} // namespace zv::sim
