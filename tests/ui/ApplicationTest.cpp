// The application object as the program uses it, and the QML engine it prepares.

#include "app/Application.h"
#include "support/TestEnvironment.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTcpServer>

#include <gtest/gtest.h>

namespace zv::test {

TEST(Application, ShowsTheMainWindow) {
    Application app(Application::Options{ServiceConfig{}, [](const char*) { return PlatformChoice::Sim; }});
    ASSERT_TRUE(app.showMainWindow());
    QQuickWindow* window = app.mainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->title(), QStringLiteral("ZelvanVoice"));
    EXPECT_TRUE(window->isVisible());
    EXPECT_GT(window->width(), 0);

    // Showing again reuses the one window.
    ASSERT_TRUE(app.showMainWindow());
    EXPECT_EQ(app.mainWindow(), window);
}

TEST(Application, QmlCannotReachTheNetwork) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    Application app(Application::Options{ServiceConfig{}, [](const char*) { return PlatformChoice::Sim; }});
    QQmlComponent component(&app.qmlEngine());
    component.setData(
        QStringLiteral(
            "import QtQml\n"
            "QtObject {\n"
            "  property int status: -1\n"
            "  property bool done: false\n"
            "  Component.onCompleted: {\n"
            "    const xhr = new XMLHttpRequest();\n"
            "    xhr.onreadystatechange = function() {\n"
            "      if (xhr.readyState === XMLHttpRequest.DONE) { status = xhr.status; done = true; }\n"
            "    };\n"
            "    xhr.open('GET', 'http://127.0.0.1:%1/probe');\n"
            "    xhr.send();\n"
            "  }\n"
            "}\n")
            .arg(server.serverPort())
            .toUtf8(),
        QUrl());
    std::unique_ptr<QObject> object(component.create());
    ASSERT_TRUE(object) << component.errorString().toStdString();
    ASSERT_TRUE(scheduler().pumpUntil([&] { return object->property("done").toBool(); }));
    EXPECT_EQ(object->property("status").toInt(), 0);
    EXPECT_FALSE(server.hasPendingConnections());
}

} // namespace zv::test
