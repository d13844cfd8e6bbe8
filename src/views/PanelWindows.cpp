#include "views/PanelWindows.h"

#include "components/TextStyle.h"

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

std::unique_ptr<QQuickWindow> QmlPanelWindows::makeWindow(const QString& file,
                                                          const QVariantMap& properties) {
    QQmlComponent component(&engine_, QUrl(QStringLiteral("qrc:/qt/qml/ZelvanVoice/Views/") + file));
    // The interface fonts are in before the window is: a font added while a window exists makes
    // it drop the fonts it has matched and lay out all its text again before its next frame.
    (void)interfaceFontFamily();
    QVariantMap initial = properties;
    initial.insert(QStringLiteral("appearance"), QVariant::fromValue(appearance_.data()));
    // Qt 6.4 crashes when asked to create from a component that failed to load.
    QObject* object = component.isReady() ? component.createWithInitialProperties(initial) : nullptr;
    // Asked of the C++ type: qobject_cast would have the engine build the whole meta-object of the
    // window's document before its first frame.
    auto* window = dynamic_cast<QQuickWindow*>(object);
    if (!window) {
        delete object;
        qCritical().noquote() << file << "konnte nicht erstellt werden:" << component.errorString();
        return nullptr;
    }
    return std::unique_ptr<QQuickWindow>(window);
}

} // namespace zv
