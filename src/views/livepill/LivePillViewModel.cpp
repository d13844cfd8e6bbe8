#include "views/livepill/LivePillViewModel.h"

namespace zv {

void LivePillVisibility::setVisible(bool visible) {
    if (isVisible_ == visible)
        return;
    isVisible_ = visible;
    Q_EMIT isVisibleChanged();
}

void LivePillVisibility::setClosing(bool closing) {
    if (isClosing_ == closing)
        return;
    isClosing_ = closing;
    Q_EMIT isClosingChanged();
}

LivePillViewModel::LivePillViewModel(std::shared_ptr<DictationSession> session,
                                     const PublishedDictation& phase, LivePillVisibility& visibility)
    : session_(std::move(session)), phase_(phase), visibility_(&visibility),
      level_(session_ ? &session_->levelMeter() : nullptr) {
    const auto changed = [this] { Q_EMIT stateChanged(); };
    if (DictationSession* s = session_.get()) {
        connect(&phase_, &PublishedDictation::phaseChanged, this, changed);
        connect(s, &DictationSession::micLiveChanged, this, changed);
        connect(s, &DictationSession::micSilentChanged, this, changed);
        connect(s, &DictationSession::streamDetachedChanged, this, changed);
    }
    connect(&visibility, &LivePillVisibility::isVisibleChanged, this, changed);
    connect(&visibility, &LivePillVisibility::isClosingChanged, this, changed);
}

LivePillViewModel::DisplayState LivePillViewModel::displayState() const {
    if (!visibility_ || !visibility_->isVisible())
        return DisplayState::collapsed;
    switch (phaseNow()) {
    case Phase::connecting:
        return DisplayState::connecting;
    case Phase::recording:
        return DisplayState::recording;
    case Phase::finalizing:
    case Phase::refining:
    case Phase::assisting:
        return DisplayState::processing;
    case Phase::idle:
    case Phase::cancelling:
    case Phase::rescuing:
        return DisplayState::closing;
    }
    return DisplayState::closing;
}

QString LivePillViewModel::dictation() const {
    if (!session_ || !session_->currentDictationID())
        return {};
    return session_->currentDictationID()->toString(QUuid::WithoutBraces);
}

bool LivePillViewModel::hasLightOverride() const {
    return session_ && (session_->streamDetached() || session_->micSilent()) &&
           phaseNow() == Phase::recording;
}

bool LivePillViewModel::showsTranslationChip() const {
    return session_ && ((session_->translationActive() && session_->translationTargetLanguage()) ||
                        session_->translationPaused());
}

QString LivePillViewModel::translationCode() const {
    if (session_ && session_->translationActive() && session_->translationTargetLanguage())
        return *session_->translationTargetLanguage();
    return {};
}

bool LivePillViewModel::translationPaused() const {
    return session_ && !(session_->translationActive() && session_->translationTargetLanguage()) &&
           session_->translationPaused();
}

QString LivePillViewModel::anchorLabel() const {
    return session_ && session_->anchorLabel() ? *session_->anchorLabel() : QString();
}

qreal LivePillViewModel::pillOpacity() const {
    return displayState() != DisplayState::collapsed && !closing() ? 1 : 0;
}

qreal LivePillViewModel::pillScale() const {
    if (displayState() == DisplayState::collapsed)
        return 0.86;
    return closing() ? 0.92 : 1;
}

qreal LivePillViewModel::pillOffset() const {
    if (displayState() == DisplayState::collapsed)
        return 16;
    return closing() ? 10 : 0;
}

} // namespace zv
