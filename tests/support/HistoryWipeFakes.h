#pragma once
// A history wipe that records each request and holds its completion until the test runs it.

#include "history/HistoryStore.h"

#include <QStringList>

namespace zv::test {

class HeldHistoryWipe final : public HistoryWipe {
public:
    QStringList steps;
    Done pending;

    void wipeAll(Done done) override {
        steps << QStringLiteral("wipe");
        pending = std::move(done);
    }
};

} // namespace zv::test
