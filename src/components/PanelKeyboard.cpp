#include "components/PanelKeyboard.h"

#include "components/SchwebePanel.h"

#include <QGuiApplication>

namespace zv {

namespace detail_PanelKeyboard {

bool isPanel(const QWindow* window) {
    return window && window->isVisible() && qobject_cast<const SchwebePanel*>(window);
}

} // namespace detail_PanelKeyboard

PanelKeyboard::PanelKeyboard() {
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(gui, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) {
            if (detail_PanelKeyboard::isPanel(window))
                Q_EMIT panelBecameKey();
        });
}

bool PanelKeyboard::ownPanelIsKey() const {
    return detail_PanelKeyboard::isPanel(QGuiApplication::focusWindow());
}

} // namespace zv
