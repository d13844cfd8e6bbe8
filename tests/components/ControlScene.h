#pragma once
// Windows of the design system's controls, made from QML text through an application object's
// engine: `window` holds the Window's own lines (size, place, properties), `body` what it holds.

#include "app/Application.h"
#include "support/TestEnvironment.h"
#include "support/WindowClick.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <memory>

namespace zv::test {

// Makes the window into `root` and shows it; null after a failed expectation that names the QML
// error.
inline QQuickWindow* showControlWindow(QQmlEngine& engine, std::unique_ptr<QObject>& root,
                                       const QString& window, const QString& body,
                                       const QVariantMap& properties = {}) {
    QQmlComponent component(&engine);
    component.setData(QStringLiteral("import QtQuick\nimport ZelvanVoice.Components\nWindow { %1\n%2\n}\n")
                          .arg(window, body)
                          .toUtf8(),
                      QUrl(QStringLiteral("qrc:/test/Scene.qml")));
    EXPECT_TRUE(component.isReady()) << component.errorString().toStdString();
    if (!component.isReady())
        return nullptr;
    root.reset(component.createWithInitialProperties(properties));
    auto* shown = qobject_cast<QQuickWindow*>(root.get());
    if (shown)
        shown->show();
    return shown;
}

// A window of controls with an application object of its own on the simulated platform.
struct ControlScene {
    std::unique_ptr<Application> app;
    std::unique_ptr<QObject> root;
    QQuickWindow* window = nullptr;

    template <class T = QQuickItem> T* item(const char* name) const {
        return root->findChild<T*>(QString::fromLatin1(name));
    }
    double number(const char* name, const char* property) const {
        QObject* o = root->findChild<QObject*>(QString::fromLatin1(name));
        return o ? o->property(property).toDouble() : -1;
    }
    void click(QQuickItem* it) const {
        sendClick(window, it->mapToScene(QPointF(it->width() / 2, it->height() / 2)));
        scheduler().settle();
    }
};

// Shown, asked to become active when `activate`, and settled.
inline ControlScene controlScene(const QString& window, const QString& body,
                                 const QVariantMap& properties = {}, bool activate = true) {
    ControlScene s;
    s.app = std::make_unique<Application>(
        Application::Options{ServiceConfig{}, PlatformResolver::all(PlatformChoice::Sim)});
    s.window = showControlWindow(s.app->qmlEngine(), s.root, window, body, properties);
    if (!s.window)
        return s;
    if (activate)
        s.window->requestActivate();
    scheduler().settle();
    QCoreApplication::processEvents();
    return s;
}

} // namespace zv::test
