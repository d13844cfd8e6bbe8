#pragma once

#include "platform/updates/SoftwareUpdate.h"

#include <QStringList>

namespace zv::sim {

// A scripted machinery: a test plays the events into the driver and reads what the driver
// answered.
class SimSoftwareUpdater final : public SoftwareUpdater {
public:
    std::optional<QString> startError;
    bool inProgress = false;
    int checks = 0;
    int installs = 0;
    UpdateUserDriver* driver = nullptr;
    std::optional<UpdateConfig> config;
    // The choices the driver answered, in order ("install", "skip", "dismiss").
    QStringList answers;

    std::expected<void, QString> start(UpdateUserDriver& d, const UpdateConfig& c) override {
        if (startError)
            return std::unexpected(*startError);
        driver = &d;
        config = c;
        return {};
    }
    bool sessionInProgress() const override { return inProgress; }
    void checkForUpdates() override { ++checks; }
    void installIfStaged() override { ++installs; }

    // Records the driver's choice (a reply the test hands the driver calls it).
    void recordAnswer(UpdateChoice choice) {
        answers << (choice == UpdateChoice::install ? QStringLiteral("install")
                    : choice == UpdateChoice::skip  ? QStringLiteral("skip")
                                                    : QStringLiteral("dismiss"));
    }
};

} // namespace zv::sim
