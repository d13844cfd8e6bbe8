#pragma once
// A main-menu update check that answers with the result a test sets.

#include "shell/MainMenu.h"

namespace zv::test {

class FixedMenuUpdateCheck final : public AppMenuUpdateCheck {
public:
    AppMenuCheckResult result;
    int checks = 0;

    void checkFromAppMenu(Done done) override {
        ++checks;
        done(result);
    }
};

} // namespace zv::test
