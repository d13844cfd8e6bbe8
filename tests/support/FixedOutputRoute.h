#pragma once
// An output route that always reads the same.

#include "audio/OutputRoute.h"

#include <utility>

namespace zv::test {

struct FixedOutputRoute final : OutputRoute {
    explicit FixedOutputRoute(QString label) : label(std::move(label)) {}
    QString lastRouteLabel() const override { return label; }
    QString label;
};

} // namespace zv::test
