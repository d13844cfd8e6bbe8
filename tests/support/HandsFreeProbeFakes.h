#pragma once
// A tester page whose hands-free probe cannot run: it makes none.

#include "views/settings/TesterPageModel.h"

namespace zv::test {

class NoHandsFreeProbes final : public HandsFreeProbes {
public:
    FreisprechSonde* makeProbe(QObject*) override { return nullptr; }
};

} // namespace zv::test
