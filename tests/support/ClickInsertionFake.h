#pragma once
// An insertion after a click that hands each request to the test's lambda.

#include "controller/DictationDelivery.h"

#include <functional>
#include <memory>

namespace zv::test {

class ClickInsertionFake final : public ClickInsertion {
public:
    using Insert = std::function<void(const QString&, bool, std::optional<TargetApplication>, Inserted)>;
    explicit ClickInsertionFake(Insert insert) : insert_(std::move(insert)) {}
    void insert(const QString& text, bool rich, std::optional<TargetApplication> app,
                Inserted done) override {
        insert_(text, rich, std::move(app), std::move(done));
    }

private:
    Insert insert_;
};

inline std::shared_ptr<ClickInsertion> clickInsertion(ClickInsertionFake::Insert insert) {
    return std::make_shared<ClickInsertionFake>(std::move(insert));
}

} // namespace zv::test
