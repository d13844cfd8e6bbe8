#pragma once
// The service's demand that builds below a minimum install an update from a given time on, and
// the updater's record of how a downloaded update is handed to the installer at quit.

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <expected>
#include <optional>

namespace zv {

struct RequiredUpdatePolicy {
    QString id;
    qint64 minimumBuild = 0;
    double installAfter = 0;         // seconds since 1970
    std::optional<double> expiresAt; // seconds since 1970
    bool operator==(const RequiredUpdatePolicy&) const = default;

    static std::expected<RequiredUpdatePolicy, QString> fromJson(const QJsonObject& object);
    // Whether the policy concerns the running build now.
    bool applies(qint64 build, double now) const;
    // Whether the forced install of the ready build is due now.
    bool installDue(qint64 build, std::optional<qint64> readyBuild, double now) const;
};

enum class UpdateHandover { none, automatic, userRequested };

} // namespace zv
