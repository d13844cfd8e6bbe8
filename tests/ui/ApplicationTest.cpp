// The application object as the program uses it, and the QML engine it prepares.

#include "app/Application.h"
#include "agent/AgentInboxPersistence.h"
#include "agent/AgentLoopManager.h"
#include "foundation/AppInfo.h"
#include "foundation/ApplicationPaths.h"
#include "history/HistoryDatabase.h"
#include "notices/NotificationReporter.h"
#include "support/AgentLoopState.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QFileInfo>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTcpServer>

#include <gtest/gtest.h>

namespace zv::test {

TEST(Application, ShowsTheMainWindow) {
    Application app(Application::Options{ServiceConfig{}, PlatformResolver::all(PlatformChoice::Sim)});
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
    Application app(Application::Options{ServiceConfig{}, PlatformResolver::all(PlatformChoice::Sim)});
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

namespace detail_ApplicationTest {
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
QString supportFolder() {
    return ApplicationPaths(AppInfo::current().bundleIdentifier).applicationSupport();
}
} // namespace detail_ApplicationTest

// With agent mode off the inbox is never read, so neither the quit nor the teardown may write it.
TEST(Application, AQuitWithAgentModeOffLeavesTheAgentInboxAsItWas) {
    using namespace detail_ApplicationTest;
    const AgentInboxPersistence inbox{supportFolder() + QStringLiteral("/agent")};
    QList<AgentInboxItem> items;
    for (const char* session : {"s1", "s2", "s3"}) {
        AgentInboxItem item;
        item.id = QUuid::createUuid();
        item.eventKind = AgentEventKind::turnCompleted;
        item.sessionId = QString::fromLatin1(session);
        item.adapter = QStringLiteral("claude_code");
        item.sourceEvent = QStringLiteral("Stop");
        item.observedAt = scheduler().clock().wall();
        item.essence = QStringLiteral("Fertig");
        item.displayName = item.sessionId;
        items.append(item);
    }
    ASSERT_TRUE(inbox.save(items));
    const QByteArray before = readAll(inbox.filePath());
    {
        Application app(Application::Options{ServiceConfig{}, PlatformResolver::all(PlatformChoice::Sim)});
        app.agentLoop().inBetriebNehmen();
        scheduler().settle();
        app.agentLoop().herunterfahren();
    }
    EXPECT_EQ(readAll(inbox.filePath()), before);
}

// A history file that is a symbolic link is refused and said so once; its target stays untouched.
TEST(Application, AHistoryFileThatIsALinkIsRefusedWithOneNotice) {
    using namespace detail_ApplicationTest;
    const QString target = makeTempDir() + QStringLiteral("/elsewhere.sqlite");
    ASSERT_TRUE(HistoryDatabase::open(target).database);
    const QByteArray before = readAll(target);
    const QString link = supportFolder() + u'/' + QLatin1String(HistoryDatabase::kFileName);
    ASSERT_TRUE(QFile::link(target, link));

    Application app(Application::Options{ServiceConfig{}, PlatformResolver::all(PlatformChoice::Sim)});
    scheduler().settle();
    int notices = 0;
    for (const NotificationEvent& event : app.noticeReporter().events())
        if (event.rootCause == NotificationRootCause::historyUnavailable) {
            ++notices;
            EXPECT_EQ(event.title, QStringLiteral("Verlauf nicht geöffnet"));
        }
    EXPECT_EQ(notices, 1);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readAll(target), before);
}

} // namespace zv::test
