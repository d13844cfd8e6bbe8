#include "views/forms/FormPanel.h"

#include "components/SchwebePanel.h"
#include "components/ScreenGeometry.h"

#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>

namespace zv {

namespace detail_FormPanel {
Q_LOGGING_CATEGORY(lcForms, "at.qelto.zelvan.zodi.Forms")
} // namespace detail_FormPanel

QPointF formPanelOrigin(const QRectF& visible, const QSizeF& size) {
    return {visible.center().x() - size.width() * 0.5,
            visible.center().y() - size.height() * 0.5 + visible.height() * 0.12};
}

std::unique_ptr<SchwebePanel> makeFormPanel(QQmlEngine& engine, const QString& file,
                                            const QVariantMap& properties) {
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/ZelvanVoice/Views/") + file));
    // Qt 6.4 crashes when asked to create from a component that failed to load.
    QObject* made = component.isReady() ? component.createWithInitialProperties(properties) : nullptr;
    auto* panel = qobject_cast<SchwebePanel*>(made);
    if (!panel) {
        qCWarning(detail_FormPanel::lcForms) << "form.build_failed" << file << component.errorString();
        delete made;
        return nullptr;
    }
    QQmlEngine::setObjectOwnership(panel, QQmlEngine::CppOwnership);
    return std::unique_ptr<SchwebePanel>(panel);
}

void placeFormPanel(SchwebePanel& panel, const ScreenSource& screens) {
    const std::optional<ScreenInfo> screen = screenUnderMouse(screens.layout());
    if (!screen)
        return;
    const QSizeF size(panel.width(), panel.height());
    const QPointF topLeft = screens.windowTopLeft(formPanelOrigin(screen->visibleFrame, size), size);
    panel.setPosition(qRound(topLeft.x()), qRound(topLeft.y()));
}

void presentFormPanel(SchwebePanel& panel) {
    panel.show();
    panel.raise();
    panel.takeFocus();
}

} // namespace zv
