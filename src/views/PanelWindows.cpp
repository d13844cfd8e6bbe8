#include "views/PanelWindows.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QUrl>

namespace zv {

QmlPanelWindows::QmlPanelWindows(QQmlEngine& engine, QObject* appearance)
    : engine_(engine), appearance_(appearance) {}

std::unique_ptr<QQuickWindow> QmlPanelWindows::makePanel(const QString& file, QObject* model) {
    QQmlComponent component(&engine_, QUrl(QStringLiteral("qrc:/qt/qml/ZelvanVoice/Views/") + file));
    QObject* object = component.isReady()
                          ? component.createWithInitialProperties(
                                {{QStringLiteral("model"), QVariant::fromValue(model)},
                                 {QStringLiteral("appearance"), QVariant::fromValue(appearance_.data())}})
                          : nullptr;
    auto* window = qobject_cast<QQuickWindow*>(object);
    if (!window) {
        delete object;
        qCritical().noquote() << file << "konnte nicht erstellt werden:" << component.errorString();
        return nullptr;
    }
    return std::unique_ptr<QQuickWindow>(window);
}

} // namespace zv
