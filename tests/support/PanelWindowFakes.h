#pragma once
// Floating panels made as plain frameless windows of one size, counted as they are made.

#include "views/PanelWindows.h"

#include <QSize>

namespace zv::test {

class PlainPanelWindows final : public PanelWindows {
public:
    explicit PlainPanelWindows(QSize size) : size_(size) {}

    int built = 0;

    std::unique_ptr<QQuickWindow> makePanel(const QString& file, QObject*) override {
        return makeWindow(file, QVariantMap{});
    }
    std::unique_ptr<QQuickWindow> makeWindow(const QString&, const QVariantMap&) override {
        ++built;
        auto window = std::make_unique<QQuickWindow>();
        window->setFlags(Qt::Tool | Qt::FramelessWindowHint);
        window->resize(size_);
        return window;
    }

private:
    QSize size_;
};

} // namespace zv::test
