#include "views/forms/FormPanel.h"

#include "components/SchwebePanel.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QScreen>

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

void placeFormPanel(SchwebePanel& panel) {
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // Qt's global coordinates grow downward; the rule's grow upward from the screen's bottom edge.
    const QRect full = screen->geometry();
    const QRect area = screen->availableGeometry();
    const double bottom = full.y() + full.height();
    const QRectF visible(area.x(), bottom - area.y() - area.height(), area.width(), area.height());
    const QSizeF size(panel.width(), panel.height());
    const QPointF origin = formPanelOrigin(visible, size);
    panel.setPosition(qRound(origin.x()), qRound(bottom - origin.y() - size.height()));
}

void presentFormPanel(SchwebePanel& panel) {
    panel.show();
    panel.raise();
    panel.takeFocus();
}

} // namespace zv
