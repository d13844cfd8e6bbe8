#include "views/assistant/AssistantBadgeWindow.h"

#include "assistant/AssistantCursor.h"
#include "components/SchwebePanel.h"
#include "components/ScreenGeometry.h"
#include "views/PanelWindows.h"
#include "views/assistant/AnswerPanelGeometry.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QScreen>

namespace zv {

namespace detail_AssistantBadgeWindow {
double primaryHeight() {
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? primary->geometry().height() : 0;
}
} // namespace detail_AssistantBadgeWindow

AssistantBadgeWindow::AssistantBadgeWindow(AssistantCursorPresenter& presenter, PanelWindows& windows,
                                           ScreenSource& screens)
    : presenter_(&presenter), windows_(windows), screenSource_(screens) {
    presenter.setScreens(this);
    connect(&presenter, &AssistantCursorPresenter::changed, this, &AssistantBadgeWindow::follow);
    auto changed = [this] {
        if (presenter_)
            presenter_->screensChanged();
    };
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::screenAdded, this, changed);
        connect(app, &QGuiApplication::screenRemoved, this, changed);
        for (QScreen* screen : QGuiApplication::screens())
            connect(screen, &QScreen::geometryChanged, this, changed);
    }
}

AssistantBadgeWindow::~AssistantBadgeWindow() {
    if (presenter_)
        presenter_->setScreens(nullptr);
}

std::vector<AssistantCursorRules::Screen> AssistantBadgeWindow::screens() const {
    std::vector<AssistantCursorRules::Screen> out;
    const double h = detail_AssistantBadgeWindow::primaryHeight();
    for (const QScreen* screen : QGuiApplication::screens())
        out.push_back({flippedRect(screen->geometry(), h), flippedRect(screen->availableGeometry(), h)});
    return out;
}

std::optional<QRectF> AssistantBadgeWindow::screenUnderMouse() const {
    const std::optional<ScreenInfo> screen = zv::screenUnderMouse(screenSource_.layout());
    return screen ? std::optional(screen->visibleFrame) : std::nullopt;
}

void AssistantBadgeWindow::follow() {
    if (!presenter_)
        return;
    level_.setMeter(presenter_->levelMeter);
    if (!presenter_->panelShown) {
        if (window_)
            window_->hide();
        return;
    }
    // Built on first use, then kept.
    if (!window_)
        window_ = windows_.makeWindow(
            QString::fromLatin1(kViewFile),
            {{QStringLiteral("badge"), QVariant::fromValue(static_cast<QObject*>(presenter_.data()))},
             {QStringLiteral("level"), QVariant::fromValue(static_cast<QObject*>(&level_))}});
    if (!window_)
        return;
    window_->setGeometry(
        flippedRect(presenter_->frame, detail_AssistantBadgeWindow::primaryHeight()).toRect());
    if (!window_->isVisible())
        window_->show();
}

} // namespace zv
