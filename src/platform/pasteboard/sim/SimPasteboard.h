#pragma once

#include "platform/pasteboard/Pasteboard.h"

namespace zv::sim {

// In-process pasteboard. Like the original, clearing takes ownership and counts as a change;
// writing after a clear does not count again. A write by another program is simulated with
// `externalWrite`.
class SimPasteboard final : public Pasteboard {
public:
    qint64 clearContents() override {
        text_.reset();
        return ++changeCount_;
    }
    bool setString(const QString& text) override {
        text_ = text;
        return true;
    }
    std::optional<QString> string() const override { return text_; }
    qint64 changeCount() const override { return changeCount_; }

    void externalWrite(const QString& text) {
        ++changeCount_;
        text_ = text;
    }

private:
    std::optional<QString> text_;
    qint64 changeCount_ = 0;
};

} // namespace zv::sim
