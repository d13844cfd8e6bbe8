#include "views/notices/NotificationManagerPresenter.h"

#include "components/Appearance.h"
#include "components/ScreenGeometry.h"
#include "controller/ControllerSeams.h"
#include "controller/DictationPipeline.h"
#include "stores/SettingsStore.h"
#include "views/notices/NoticePanelGeometry.h"
#include "views/notices/NoticeStackModel.h"

#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>

namespace zv {

namespace detail_NotificationManagerPresenter {

Q_LOGGING_CATEGORY(lcNotices, "at.qelto.zelvan.zodi.Notices")

const QUrl kStackUrl(QStringLiteral("qrc:/qt/qml/ZelvanVoice/Views/notices/NoticeStack.qml"));

} // namespace detail_NotificationManagerPresenter

LiveNoticePanelSurroundings::LiveNoticePanelSurroundings(QQmlEngine* engine, SettingsStore* settings)
    : engine_(engine), settings_(settings) {}

void LiveNoticePanelSurroundings::attachAppearance(Appearance* appearance) {
    appearance_ = appearance;
}

void LiveNoticePanelSurroundings::attachScreens(ScreenSource* screens) {
    screens_ = screens;
}

void LiveNoticePanelSurroundings::attachPipeline(DictationPipeline* pipeline) {
    pipeline_ = pipeline;
}

QQmlEngine* LiveNoticePanelSurroundings::engine() const {
    return engine_.data();
}

QString LiveNoticePanelSurroundings::appearanceMode() const {
    return appearance_ ? appearance_->storedMode() : QStringLiteral("system");
}

NotificationPosition LiveNoticePanelSurroundings::position() const {
    return settings_ ? settings_->notificationPosition() : NotificationPosition::topRight;
}

double LiveNoticePanelSurroundings::bottomInset() const {
    if (!pipeline_)
        return 0.0;
    // Above the live pill (96 high, 26 from the edge) and the cursor badge's reserved space.
    const PanelSeam& panels = pipeline_->seams().panels;
    return std::max(panels.livePillVisible() ? 122.0 : 0.0, panels.cursorPanelReservedHeight());
}

std::optional<QRectF> LiveNoticePanelSurroundings::visibleFrame() const {
    if (!screens_)
        return std::nullopt;
    const std::optional<ScreenInfo> screen = screenUnderMouse(screens_->layout());
    return screen ? std::optional(screen->visibleFrame) : std::nullopt;
}

QPointF LiveNoticePanelSurroundings::windowTopLeft(QPointF origin, QSizeF size) const {
    return screens_ ? screens_->windowTopLeft(origin, size) : origin;
}

std::optional<QPointF> LiveNoticePanelSurroundings::mouse() const {
    if (!screens_)
        return std::nullopt;
    return screens_->layout().mouse;
}

NotificationManagerPresenter::NotificationManagerPresenter(const NoticePanelSurroundings& surroundings)
    : surroundings_(surroundings) {}

NotificationManagerPresenter::~NotificationManagerPresenter() {
    hide();
}

void NotificationManagerPresenter::show(NotificationStackView view) {
    using namespace detail_NotificationManagerPresenter;
    hide();
    QQmlEngine* engine = surroundings_.engine();
    if (!engine)
        return;
    model_ = std::make_unique<NoticeStackModel>(std::move(view));
    connect(model_.get(), &NoticeStackModel::hoverChanged, this, &NoticePanelPresenter::hoverChanged);
    connect(model_.get(), &NoticeStackModel::performRequested, this, &NoticePanelPresenter::performRequested);
    connect(model_.get(), &NoticeStackModel::selectRequested, this, &NoticePanelPresenter::selectRequested);
    connect(model_.get(), &NoticeStackModel::dismissRequested, this, &NoticePanelPresenter::dismissRequested);
    QQmlComponent component(engine, kStackUrl);
    QObject* object =
        component.isReady()
            ? component.createWithInitialProperties(
                  {{QStringLiteral("model"), QVariant::fromValue(static_cast<QObject*>(model_.get()))},
                   {QStringLiteral("appearanceMode"), surroundings_.appearanceMode()}})
            : nullptr;
    auto* window = qobject_cast<QQuickWindow*>(object);
    if (!window) {
        delete object;
        qCWarning(lcNotices).noquote()
            << "Hinweisfenster konnte nicht erstellt werden:" << component.errorString();
        model_.reset();
        return;
    }
    panel_ = window;
    // Laid out on its first polish: placed again whenever its size settles or changes (an opened
    // overflow list grows it away from the screen edge it keeps).
    auto follow = [this, window] {
        if (panel_ == window)
            position();
    };
    QObject::connect(window, &QWindow::heightChanged, window, follow);
    QObject::connect(window, &QWindow::widthChanged, window, follow);
    position();
    window->show();
}

void NotificationManagerPresenter::hide() {
    // A click in the panel replaces it: the window and its model go once that click has returned.
    if (panel_) {
        QQuickWindow* window = panel_.data();
        panel_.clear();
        window->hide();
        window->deleteLater();
    }
    if (model_)
        model_.release()->deleteLater();
    frame_.reset();
}

void NotificationManagerPresenter::position() {
    if (!panel_)
        return;
    const QSizeF size(panel_->width(), panel_->height());
    const std::optional<QRectF> visible = surroundings_.visibleFrame();
    if (!visible)
        return;
    const NotificationPosition where = surroundings_.position();
    const double inset = where == NotificationPosition::bottomCenter ? surroundings_.bottomInset() : 0.0;
    const QPointF origin = noticePanelOrigin(*visible, size, where, inset);
    frame_ = QRectF(origin, size);
    panel_->setPosition(surroundings_.windowTopLeft(origin, size).toPoint());
}

bool NotificationManagerPresenter::isMouseOverExpandedCard(const NotificationEvent&) const {
    if (!panel_ || !frame_)
        return false;
    const std::optional<QPointF> mouse = surroundings_.mouse();
    if (!mouse)
        return false;
    // The panel's own front card has the layout a separately measured card would have.
    auto* card = panel_->contentItem()
                     ? panel_->contentItem()->findChild<QQuickItem*>(QStringLiteral("noticeCard"))
                     : nullptr;
    if (!card)
        return false;
    return noticeFrontCardRect(*frame_, card->height()).contains(*mouse);
}

} // namespace zv
