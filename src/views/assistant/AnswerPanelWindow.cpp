#include "views/assistant/AnswerPanelWindow.h"

#include "assistant/AnswerPresenter.h"
#include "components/SchwebePanel.h"
#include "components/ScreenGeometry.h"
#include "foundation/UserDefaults.h"
#include "views/PanelWindows.h"
#include "views/assistant/AnswerViewModel.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>

namespace zv {

AnswerPanelWindow::AnswerPanelWindow(AnswerPresenter& presenter, UserDefaults& defaults,
                                     Pasteboard* pasteboard, PanelWindows& windows, ScreenSource& screens)
    : presenter_(&presenter), defaults_(defaults), pasteboard_(pasteboard), windows_(windows),
      screenSource_(screens), view_(std::make_unique<AnswerViewModel>(presenter, pasteboard)) {
    connect(view_.get(), &AnswerViewModel::focusReturnRequested, this, [this] {
        // The key status goes back to the application underneath before an insertion.
        if (window_ && window_->isActive()) {
            window_->contentItem()->forceActiveFocus();
            window_->hide();
            window_->show();
        }
    });
    connect(view_.get(), &AnswerViewModel::contentHeightChanged, this, [this] {
        if (window_)
            layout(view_->contentHeight());
    });
    connect(&presenter, &AnswerPresenter::shown, this, [this] {
        if (!window_)
            build();
        layout(lastContentHeight_);
        if (window_)
            window_->show();
    });
    connect(&presenter, &AnswerPresenter::hidden, this, &AnswerPanelWindow::drop);
}

AnswerPanelWindow::~AnswerPanelWindow() {
    drop();
    // Windows still waiting to go must not outlive the view they show.
    for (const QPointer<QQuickWindow>& window : leaving_)
        delete window.data();
    view_.reset();
}

void AnswerPanelWindow::build() {
    if (!presenter_)
        return;
    window_ = windows_.makeWindow(
        QString::fromLatin1(kViewFile),
        {{QStringLiteral("view"), QVariant::fromValue(static_cast<QObject*>(view_.get()))}});
    if (!window_)
        return;
    connect(window_.get(), &QWindow::xChanged, this, &AnswerPanelWindow::windowMoved);
    connect(window_.get(), &QWindow::yChanged, this, &AnswerPanelWindow::windowMoved);
    connect(window_.get(), &QQuickWindow::activeFocusItemChanged, this, &AnswerPanelWindow::updateInputFocus);
    connect(window_.get(), &QWindow::activeChanged, this, &AnswerPanelWindow::updateInputFocus);
    auto relayout = [this] { layout(lastContentHeight_); };
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        screenWatch_.push_back(connect(app, &QGuiApplication::screenAdded, this, relayout));
        screenWatch_.push_back(connect(app, &QGuiApplication::screenRemoved, this, relayout));
        for (QScreen* screen : QGuiApplication::screens())
            screenWatch_.push_back(connect(screen, &QScreen::availableGeometryChanged, this, relayout));
    }
}

void AnswerPanelWindow::drop() {
    for (const auto& c : screenWatch_)
        disconnect(c);
    screenWatch_.clear();
    didInitialLayout_ = false;
    if (presenter_)
        presenter_->setInputFocused(false);
    if (window_) {
        window_->disconnect(this);
        window_->hide();
        // The panel is also closed from its own handlers (the close button, Escape): the window
        // goes once the handler has returned, not while it runs.
        std::erase_if(leaving_, [](const QPointer<QQuickWindow>& window) { return window.isNull(); });
        leaving_.emplace_back(window_.get());
        window_.release()->deleteLater();
    }
    view_->resetViewState();
}

double AnswerPanelWindow::primaryHeight() const {
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? primary->geometry().height() : 0;
}

std::vector<QRectF> AnswerPanelWindow::screens() const {
    std::vector<QRectF> out;
    const double h = primaryHeight();
    for (const QScreen* screen : QGuiApplication::screens())
        out.push_back(flippedRect(screen->availableGeometry(), h));
    return out;
}

std::optional<QPointF> AnswerPanelWindow::savedTopLeft() const {
    const auto stored = defaults_.arrayValue(QString::fromLatin1(kTopLeftKey));
    if (!stored || stored->size() != 2)
        return std::nullopt;
    const QVariantList& list = *stored;
    if (list.size() != 2)
        return std::nullopt;
    for (const QVariant& v : list) {
        const auto type = v.typeId();
        if (type != QMetaType::Double && type != QMetaType::Int && type != QMetaType::LongLong)
            return std::nullopt;
    }
    return QPointF(list[0].toDouble(), list[1].toDouble());
}

void AnswerPanelWindow::layout(double contentHeight) {
    lastContentHeight_ = contentHeight;
    if (!window_)
        return;
    const double h = primaryHeight();
    AnswerPanelPlacement in;
    in.screens = screens();
    in.savedTopLeft = savedTopLeft();
    in.didInitialLayout = didInitialLayout_;
    in.contentHeight = contentHeight;
    if (didInitialLayout_ && window_->screen())
        in.currentScreen = flippedRect(window_->screen()->availableGeometry(), h);
    else if (const std::optional<ScreenInfo> screen = screenUnderMouse(screenSource_.layout()))
        in.currentScreen = screen->visibleFrame;
    in.panelMinX = window_->x();
    if (beside_)
        in.otherPanels = beside_->panelFrames();
    const auto frame = answerPanelFrame(in);
    if (!frame)
        return;
    lastProgrammaticTopLeft_ = frame->topLeft;
    const QRect target = flippedRect(frame->frame, h).toRect();
    if (window_->geometry() == target && didInitialLayout_)
        return;
    programmaticMove_ = true;
    window_->setGeometry(target);
    didInitialLayout_ = true;
    programmaticMove_ = false;
}

void AnswerPanelWindow::windowMoved() {
    if (programmaticMove_ || !window_ || !didInitialLayout_)
        return;
    const QPointF topLeft(window_->x(), primaryHeight() - window_->y());
    if (!answerPanelMoveIsSaved(topLeft, lastProgrammaticTopLeft_))
        return;
    defaults_.set(QString::fromLatin1(kTopLeftKey), QVariantList{topLeft.x(), topLeft.y()});
}

void AnswerPanelWindow::updateInputFocus() {
    if (!presenter_)
        return;
    const QQuickItem* item = window_ ? window_->activeFocusItem() : nullptr;
    presenter_->setInputFocused(window_ && window_->isActive() && item && isTextEntry(item));
}

} // namespace zv
