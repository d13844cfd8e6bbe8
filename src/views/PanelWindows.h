#pragma once
// Makes the window of a floating panel from its QML file around its model, or with the initial
// properties it names.

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QString>
#include <QVariantMap>

#include <memory>

class QQmlEngine;

namespace zv {

class PanelWindows {
public:
    virtual ~PanelWindows() = default;
    // The window of `file` (relative to the views module) with `model` as its model; none when it
    // cannot be made.
    virtual std::unique_ptr<QQuickWindow> makePanel(const QString& file, QObject* model) = 0;
    // The window of `file` with `properties` and the stored appearance; none when it cannot be
    // made.
    virtual std::unique_ptr<QQuickWindow> makeWindow(const QString& file, const QVariantMap& properties) = 0;
};

// Panels made by the application's QML engine, following the stored appearance.
class QmlPanelWindows final : public PanelWindows {
public:
    QmlPanelWindows(QQmlEngine& engine, QObject* appearance);
    std::unique_ptr<QQuickWindow> makePanel(const QString& file, QObject* model) override;
    std::unique_ptr<QQuickWindow> makeWindow(const QString& file, const QVariantMap& properties) override;

private:
    QQmlEngine& engine_;
    QPointer<QObject> appearance_;
};

} // namespace zv
