#include "app/QmlEngineSetup.h"

#include "app/Log.h"
#include "components/ControlAccessibility.h"
#include "foundation/DispatchQueue.h"
#include "platform/systeminfo/SystemInfo.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QLibraryInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPluginLoader>
#include <QQmlEngine>
#include <QQmlNetworkAccessManagerFactory>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtQml/QQmlExtensionPlugin>

#include <mutex>

Q_IMPORT_QML_PLUGIN(ZelvanVoice_ComponentsPlugin)
Q_IMPORT_QML_PLUGIN(ZelvanVoice_ViewsPlugin)

namespace zv {

namespace detail_QmlEngineSetup {

// A reply that fails at once, delivered from the event loop as real replies are.
class RefusedReply final : public QNetworkReply {
public:
    RefusedReply(QNetworkAccessManager::Operation operation, const QNetworkRequest& request, QObject* parent)
        : QNetworkReply(parent) {
        setRequest(request);
        setUrl(request.url());
        setOperation(operation);
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        setError(QNetworkReply::ContentAccessDenied, QStringLiteral("Netzwerkzugriff aus QML ist gesperrt"));
        setFinished(true);
        QMetaObject::invokeMethod(
            this,
            [this] {
                Q_EMIT errorOccurred(QNetworkReply::ContentAccessDenied);
                Q_EMIT finished();
            },
            Qt::QueuedConnection);
    }

    void abort() override {}
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return 0; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
};

class RefusingAccessManager final : public QNetworkAccessManager {
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request, QIODevice*) override {
        return new RefusedReply(operation, request, this);
    }
};

class RefusingFactory final : public QQmlNetworkAccessManagerFactory {
public:
    QNetworkAccessManager* create(QObject* parent) override { return new RefusingAccessManager(parent); }
};

QStringList modulePlugins(const QString& folder) {
    QFile qmldir(folder + QStringLiteral("/qmldir"));
    if (!qmldir.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList files;
    while (!qmldir.atEnd()) {
        QList<QByteArray> words = qmldir.readLine().simplified().split(' ');
        if (words.size() >= 3 && words.first() == "optional")
            words.removeFirst();
        if (words.size() < 2 || words.first() != "plugin")
            continue;
        const QString file =
            folder + QStringLiteral("/lib") + QString::fromUtf8(words[1]) + QStringLiteral(".so");
        if (QFile::exists(file))
            files << file;
    }
    return files;
}

void loadLibraries() {
    const QString root = QLibraryInfo::path(QLibraryInfo::QmlImportsPath);
    for (const char* module :
         {"QtQml/WorkerScript", "QtQuick/Templates", "QtQuick/Controls", "QtQuick/Controls/impl",
          "QtQuick/Controls/Basic", "QtQuick/Controls/Basic/impl", "QtQuick/Layouts"})
        for (const QString& file : modulePlugins(root + QLatin1Char('/') + QLatin1String(module))) {
            // The library stays mapped when the loader goes (it unloads only when asked to), so
            // the engine's own load of the file finds it done.
            QPluginLoader loader(file);
            loader.load();
        }
    // The image-format plugins: their keys, and their libraries, which asking each of them about
    // data without a name loads.
    (void)QImageReader::supportedImageFormats();
    QBuffer nothing;
    nothing.open(QIODevice::ReadOnly);
    (void)QImageReader::imageFormat(&nothing);
}

} // namespace detail_QmlEngineSetup

void preloadQmlLibraries() {
    static std::once_flag once;
    std::call_once(once, [] {
        // The job holds its queue, which ends once the job has run. At the normal priority: the
        // loader thread takes the same libraries' lock, and would wait on a thread given way.
        auto queue = DispatchQueue::create(QStringLiteral("at.qelto.zelvan.zodi.qml-preload"));
        queue->post([queue] { detail_QmlEngineSetup::loadLibraries(); });
    });
}

void setUpQmlEngine(QQmlEngine& engine) {
    static std::once_flag styleOnce;
    std::call_once(styleOnce, [] { QQuickStyle::setStyle(QStringLiteral("Basic")); });

    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    // The engine does not own its factory, and may call it from loader threads; one stateless
    // factory for the whole process outlives every engine.
    static detail_QmlEngineSetup::RefusingFactory refusingFactory;
    engine.setNetworkAccessManagerFactory(&refusingFactory);
    // Controls leave their accessibility objects unmade until assistive technology is active.
    ControlAccessibility::watchAssistiveTechnology();
}

QUrl viewUrl(const QString& relativePath) {
    return QUrl(QStringLiteral("qrc:/qt/qml/ZelvanVoice/Views/") + relativePath);
}

bool chooseSceneGraph(const SystemInfo& system) {
    if (qEnvironmentVariableIsSet("QT_QUICK_BACKEND") || qEnvironmentVariableIsSet("QSG_RHI_BACKEND") ||
        QGuiApplication::platformName() == QLatin1String("offscreen"))
        return false;
    if (!system.rendersInSoftware())
        return false;
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    qCInfo(lcApp)
        << "Kein Grafikprozessor für OpenGL: Fenster werden mit Qt Quicks Software-Darstellung gezeichnet";
    return true;
}

} // namespace zv
