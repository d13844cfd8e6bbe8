#include "views/notices/NotificationManagerPresenter.h"

#include "views/notices/NoticePanelGeometry.h"
#include "views/notices/NoticeStackModel.h"

#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

namespace zv {

namespace detail_NotificationManagerPresenter {

Q_LOGGING_CATEGORY(lcNotices, "at.qelto.zelvan.zodi.Notices")

const QUrl kStackUrl(QStringLiteral("qrc:/qt/qml/ZelvanVoice/Views/notices/NoticeStack.qml"));

} // namespace detail_NotificationManagerPresenter

NotificationManagerPresenter::NotificationManagerPresenter(Providers providers)
    : providers_(std::move(providers)) {}

NotificationManagerPresenter::~NotificationManagerPresenter() {
    hide();
}

void NotificationManagerPresenter::show(NotificationStackView view) {
    using namespace detail_NotificationManagerPresenter;
    hide();
    QQmlEngine* engine = providers_.engine ? providers_.engine() : nullptr;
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
                   {QStringLiteral("appearanceMode"),
                    providers_.appearanceMode ? providers_.appearanceMode() : QStringLiteral("system")}})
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
    const std::optional<QRectF> visible = providers_.visibleFrame ? providers_.visibleFrame() : std::nullopt;
    if (!visible || !providers_.windowTopLeft)
        return;
    const NotificationPosition where =
        providers_.position ? providers_.position() : NotificationPosition::topRight;
    const double inset = where == NotificationPosition::bottomCenter && providers_.bottomInset
                             ? providers_.bottomInset()
                             : 0.0;
    const QPointF origin = noticePanelOrigin(*visible, size, where, inset);
    frame_ = QRectF(origin, size);
    panel_->setPosition(providers_.windowTopLeft(origin, size).toPoint());
}

bool NotificationManagerPresenter::isMouseOverExpandedCard(const NotificationEvent&) const {
    if (!panel_ || !frame_ || !providers_.mouse)
        return false;
    const std::optional<QPointF> mouse = providers_.mouse();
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
