#include "app/QmlEngineSetup.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQmlEngine>
#include <QQmlNetworkAccessManagerFactory>
#include <QQuickStyle>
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

} // namespace detail_QmlEngineSetup

void setUpQmlEngine(QQmlEngine& engine) {
    static std::once_flag styleOnce;
    std::call_once(styleOnce, [] { QQuickStyle::setStyle(QStringLiteral("Basic")); });

    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    // The engine does not own its factory, and may call it from loader threads; one stateless
    // factory for the whole process outlives every engine.
    static detail_QmlEngineSetup::RefusingFactory refusingFactory;
    engine.setNetworkAccessManagerFactory(&refusingFactory);
}

QUrl viewUrl(const QString& relativePath) {
    return QUrl(QStringLiteral("qrc:/qt/qml/ZelvanVoice/Views/") + relativePath);
}

} // namespace zv
