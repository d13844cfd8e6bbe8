#pragma once
// A front application whose selection is a fixed text.

#include "views/forms/QuickDictionaryPresenter.h"

#include <optional>

namespace zv::test {

class FixedFrontSelection final : public FrontSelection {
public:
    explicit FixedFrontSelection(std::optional<QString> text) : text_(std::move(text)) {}
    void read(Done done) override { done(text_); }

private:
    std::optional<QString> text_;
};

} // namespace zv::test
