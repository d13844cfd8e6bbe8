// Every QML file of our modules loads and instantiates offscreen through the engine the app
// uses, without a single QML warning.

#include "app/Application.h"
#include "app/QmlEngineSetup.h"
#include "support/TestEnvironment.h"

#include <QDirIterator>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <set>

namespace zv::test {

namespace detail_QmlSmokeTest {

// Collects what counts as a QML problem: the engine's warnings, and warning-level log lines
// of the QML and JavaScript categories and of our own. Unrelated platform chatter is ignored.
class QmlWarningWatch {
public:
    explicit QmlWarningWatch(QQmlEngine& engine) : firstLine_(logs().lines().size()) {
        QObject::connect(&engine, &QQmlEngine::warnings, &engine, [this](const QList<QQmlError>& warnings) {
            for (const QQmlError& w : warnings)
                problems_.push_back(w.toString());
        });
    }

    QStringList problems() const {
        QStringList all = problems_;
        const auto lines = logs().lines();
        for (std::size_t i = firstLine_; i < lines.size(); ++i) {
            const LogLine& l = lines[i];
            if (l.type == QtDebugMsg || l.type == QtInfoMsg)
                continue;
            const bool ours = l.category.startsWith(QLatin1String("qt.qml")) ||
                              l.category == QLatin1String("js") || l.category == QLatin1String("qml") ||
                              l.category.startsWith(QLatin1String("at.qelto."));
            if (ours)
                all.push_back(l.category + QStringLiteral(": ") + l.message);
        }
        return all;
    }

private:
    std::size_t firstLine_;
    QStringList problems_;
};

// "singleton Theme 1.0 Theme.qml" lines of a module's qmldir: the files that are singletons.
std::set<QString> singletonFiles(const QString& moduleDir) {
    std::set<QString> files;
    QFile qmldir(moduleDir + QStringLiteral("/qmldir"));
    if (!qmldir.open(QIODevice::ReadOnly))
        return files;
    for (const QByteArray& raw : qmldir.readAll().split('\n')) {
        const QStringList parts = QString::fromUtf8(raw).simplified().split(QLatin1Char(' '));
        if (parts.size() == 4 && parts[0] == QLatin1String("singleton"))
            files.insert(parts[3]);
    }
    return files;
}

// A singleton cannot be created as a component; a small user of it instantiates it instead.
QByteArray singletonUser(const QString& uri, const QString& fileName) {
    const QString type = fileName.chopped(4).section(QLatin1Char('/'), -1);
    return QStringLiteral("import QtQml\nimport %1\nQtObject { property var probe: %2 }\n")
        .arg(uri, type)
        .toUtf8();
}

} // namespace detail_QmlSmokeTest

TEST(QmlSmoke, EveryQmlFileLoadsWithoutWarnings) {
    Application app(Application::Options{ServiceConfig{}, PlatformResolver::all(PlatformChoice::Sim)});
    QQmlEngine& engine = app.qmlEngine();
    detail_QmlSmokeTest::QmlWarningWatch watch(engine);

    const QString root = QString::fromLatin1(kQmlModulesRoot);
    QStringList loaded;
    for (const QString& module : {QStringLiteral("Components"), QStringLiteral("Views")}) {
        const QString moduleDir = root + QLatin1Char('/') + module;
        const QString uri = QStringLiteral("ZelvanVoice.") + module;
        const auto singletons = detail_QmlSmokeTest::singletonFiles(moduleDir);
        QDirIterator it(moduleDir, {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString relative = path.mid(moduleDir.size() + 1);
            SCOPED_TRACE(relative.toStdString());
            QQmlComponent component(&engine);
            QVariantMap properties;
            if (singletons.contains(relative)) {
                component.setData(detail_QmlSmokeTest::singletonUser(uri, relative), QUrl());
            } else {
                component.loadUrl(QUrl(QStringLiteral("qrc") + path));
                properties = app.viewProperties(relative);
            }
            // Qt 6.4 crashes when asked to create from a component that failed to load.
            ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
            std::unique_ptr<QObject> object(component.createWithInitialProperties(properties));
            ASSERT_TRUE(object) << component.errorString().toStdString();
            // Windows are shown so that layout and polish run as they do on screen.
            if (auto* window = qobject_cast<QQuickWindow*>(object.get())) {
                window->show();
                EXPECT_FALSE(window->grabWindow().isNull());
            }
            loaded.push_back(module + QLatin1Char('/') + relative);
        }
    }
    EXPECT_TRUE(loaded.contains(QStringLiteral("Components/ZVButton.qml")))
        << loaded.join(u' ').toStdString();
    EXPECT_TRUE(loaded.contains(QStringLiteral("Views/MainWindow.qml"))) << loaded.join(u' ').toStdString();
    const QStringList problems = watch.problems();
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}

TEST(QmlSmoke, WarningWatchCatchesBindingErrors) {
    Application app(Application::Options{ServiceConfig{}, PlatformResolver::all(PlatformChoice::Sim)});
    detail_QmlSmokeTest::QmlWarningWatch watch(app.qmlEngine());
    QQmlComponent component(&app.qmlEngine());
    component.setData("import QtQml\nQtObject { property int broken: missingObject.value }\n", QUrl());
    std::unique_ptr<QObject> object(component.create());
    ASSERT_TRUE(object);
    EXPECT_FALSE(watch.problems().isEmpty());
}

} // namespace zv::test
