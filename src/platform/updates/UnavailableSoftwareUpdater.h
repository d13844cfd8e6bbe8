#pragma once

#include "platform/updates/SoftwareUpdate.h"

namespace zv {

// No update machinery: starting fails, so every check reports that updates are not configured.
class UnavailableSoftwareUpdater final : public SoftwareUpdater {
public:
    std::expected<void, QString> start(UpdateUserDriver&, const UpdateConfig&) override {
        return std::unexpected(QStringLiteral("Updates sind auf diesem System nicht verfügbar."));
    }
    bool sessionInProgress() const override { return false; }
    void checkForUpdates() override {}
    void installIfStaged() override {}
};

} // namespace zv
