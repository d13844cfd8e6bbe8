#pragma once
// Image addresses allowed below one prefix (a local test server's path), as they are written.

#include "components/AnnouncementImages.h"

namespace zv::test {

class PrefixImageAddresses final : public ImageAddressCheck {
public:
    explicit PrefixImageAddresses(QString prefix) : prefix_(std::move(prefix)) {}
    std::optional<QUrl> checked(const QString& text) const override {
        return text.startsWith(prefix_) ? std::optional(QUrl(text)) : std::nullopt;
    }

private:
    QString prefix_;
};

} // namespace zv::test
