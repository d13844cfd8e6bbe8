#pragma once
// The output route as last seen ("wireless", "wired", "none"), for the records of audio work.

#include <QString>

namespace zv {

struct OutputRoute {
    virtual ~OutputRoute() = default;
    virtual QString lastRouteLabel() const = 0;
};

} // namespace zv
