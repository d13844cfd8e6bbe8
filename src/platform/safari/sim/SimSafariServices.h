#pragma once
// A scripted Safari: tests set what is installed, running and enabled, and read the messages.

#include "foundation/MainQueue.h"
#include "platform/safari/SafariServices.h"

#include <QStringList>

#include <mutex>
#include <vector>

namespace zv::sim {

class SimSafariServices final : public SafariServices {
public:
    struct Message {
        QString name;
        QByteArray userInfo;
    };

    std::optional<QString> version;
    QStringList running;
    std::optional<QString> defaultBrowser;
    std::optional<bool> enabled;          // none: the query fails
    std::optional<QString> dispatchError; // none: every dispatch succeeds

    std::optional<QString> installedSafariVersion() const override { return version; }
    bool isRunning(const QString& id) const override { return running.contains(id); }
    std::optional<QString> defaultBrowserBundleIdentifier() const override { return defaultBrowser; }
    void extensionEnabled(const QString&, EnabledDone done) override {
        MainQueue::instance().post([done = std::move(done), e = enabled] { done(e); });
    }
    void dispatchMessage(const QString& name, const QByteArray& userInfo, DispatchDone completion) override {
        {
            std::lock_guard lock(mutex_);
            messages_.push_back({name, userInfo});
        }
        if (completion)
            completion(dispatchError);
    }
    std::vector<Message> messages() const {
        std::lock_guard lock(mutex_);
        return messages_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<Message> messages_;
};

} // namespace zv::sim
