#include "devservice/RescueRoutes.h"

#include "devservice/DevService.h"

namespace zv::dev {

void installRescueRoutes(DevService& service) {
    service.setDefault(QStringLiteral("rescue"), QStringLiteral("create"),
                       Response{.body = QByteArray(R"({"success":true,"id":")") + kDevRescueJobID + "\"}"});
    service.setDefault(QStringLiteral("rescue"), QStringLiteral("result"),
                       Response{.body = QByteArray(R"({"success":true,"status":"complete","text":")") +
                                        kDevRescueText + R"(","layer1":false})"});
    service.setDefault(QStringLiteral("rescue"), QStringLiteral("cancel"),
                       Response{.body = R"({"success":true})"});
    // A comparison job is finished at its first poll.
    service.setDefault(QStringLiteral("shadow"), QStringLiteral("create"),
                       Response{.body = R"({"success":true,"id":"DEV-SHADOW-JOB"})"});
    service.setDefault(QStringLiteral("shadow"), QStringLiteral("result"),
                       Response{.body = QByteArray(R"({"success":true,"status":"complete","text":")") +
                                        kDevRescueText + "\"}"});
    service.setDefault(QStringLiteral("shadow"), QStringLiteral("cancel"),
                       Response{.body = R"({"success":true})"});
    // No comparison transcripts: the fetch polls until its deadline.
    service.setDefault(QStringLiteral("shadow"), QStringLiteral("fetch"),
                       Response{.body = R"({"success":true,"results":[]})"});
}

} // namespace zv::dev
