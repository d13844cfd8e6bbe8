// The body of a delivery trace as the service receives it.

#include "networking/DiagTraceTypes.h"

#include <gtest/gtest.h>

namespace zv {

TEST(DiagTraceRoute, SegmentsKeepTheirOrderAndLeaveOutAMissingCorrection) {
    const QByteArray body =
        encodeDiagTrace(QStringLiteral("REF-1"), {{0, QStringLiteral("Hallo"), std::nullopt},
                                                  {1, QStringLiteral("Welt"), QStringLiteral("Welt.")}});
    EXPECT_EQ(body,
              QByteArray(R"({"client_reference_id":"REF-1","segments":[{"inserted":"Hallo","seg_idx":0},)"
                         R"({"corrected":"Welt.","inserted":"Welt","seg_idx":1}]})"));
}

} // namespace zv
