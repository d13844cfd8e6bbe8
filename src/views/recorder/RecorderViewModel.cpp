#include "views/recorder/RecorderViewModel.h"

#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "stores/SettingsStore.h"

#include <QCoreApplication>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace zv {

void RecorderVisibility::setVisible(bool visible) {
    if (isVisible_ == visible)
        return;
    isVisible_ = visible;
    Q_EMIT isVisibleChanged();
}

void RecorderVisibility::setCollapsing(bool collapsing) {
    if (isCollapsing_ == collapsing)
        return;
    isCollapsing_ = collapsing;
    Q_EMIT isCollapsingChanged();
}

namespace LiveTextZone {

double height(double textHeight, double floor, double cap, double openFraction) {
    return std::clamp(openFraction, 0.0, 1.0) * std::min(cap, std::max(textHeight, floor));
}

double textTop(double boundsHeight, double textHeight, double cap) {
    return textHeight > cap ? boundsHeight - textHeight : 0;
}

double fadeTop(double textHeight, double cap, double fadeHeight) {
    return textHeight > cap ? 0 : -fadeHeight;
}

qsizetype capacity(double textWidth, double cap) {
    // Below the live text's line height (15 pt type and 5 pt between lines) and below the advance
    // of its narrowest character; two lines more for the one cut at the top.
    constexpr double kLineHeightFloor = 15;
    constexpr double kAdvanceFloor = 3;
    constexpr double kCapLimit = 4000;
    const double lines = std::ceil(std::clamp(cap, 0.0, kCapLimit) / kLineHeightFloor) + 2;
    const double perLine = std::ceil(std::clamp(textWidth, 1.0, kCapLimit) / kAdvanceFloor);
    return qsizetype(lines * perLine);
}

QString shownText(const QString& text, qsizetype capacity) {
    // A character is at least one code unit: a text no longer than the capacity is shown whole.
    if (text.size() <= capacity)
        return text;
    // Graphemes are counted back from the end in a window of the text's end only, so the cost
    // follows what is shown, not the length of the text.
    constexpr qsizetype kUnitsPerGrapheme = 8;
    constexpr qsizetype kStep = 64;
    qsizetype window = std::max<qsizetype>(0, text.size() - capacity * kUnitsPerGrapheme);
    if (window > 0 && text.at(window).isLowSurrogate())
        --window;
    const QString tail = text.mid(window);
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, tail);
    graphemes.toEnd();
    for (qsizetype n = 0; n < capacity && graphemes.position() > 0; ++n)
        graphemes.toPreviousBoundary();
    // The start moves only when it passes a step of the text, onto the grapheme that begins there.
    qsizetype start = std::max<qsizetype>(0, (window + graphemes.position()) / kStep * kStep - window);
    graphemes.setPosition(start);
    if (!graphemes.isAtBoundary())
        start = graphemes.toNextBoundary();
    return tail.mid(start);
}

} // namespace LiveTextZone

RecorderViewModel::RecorderViewModel(std::shared_ptr<DictationSession> session,
                                     const PublishedDictation& phase, SettingsStore& settings,
                                     RecorderVisibility& visibility, NotchGeometry geometry)
    : session_(std::move(session)), phase_(phase), settings_(&settings), visibility_(&visibility),
      geometry_(geometry), level_(session_ ? &session_->levelMeter() : nullptr) {
    const auto changed = [this] { Q_EMIT stateChanged(); };
    if (session_) {
        DictationSession* s = session_.get();
        lastPhase_ = phase_.phase();
        connect(&phase_, &PublishedDictation::phaseChanged, this, &RecorderViewModel::onPhase);
        // A new word re-lays the live text only; the rest of the view depends on whether there is any.
        hadPreviewText_ = !s->previewText().isEmpty();
        connect(s, &DictationSession::previewTextChanged, this, [this] {
            const bool has = !session_->previewText().isEmpty();
            if (std::exchange(hadPreviewText_, has) != has)
                Q_EMIT stateChanged();
            Q_EMIT previewTextChanged();
        });
        connect(s, &DictationSession::errorMessageChanged, this, changed);
        connect(s, &DictationSession::noticeMessageChanged, this, changed);
        connect(s, &DictationSession::micLiveChanged, this, changed);
        connect(s, &DictationSession::micSilentChanged, this, changed);
        connect(s, &DictationSession::streamDetachedChanged, this, changed);
    }
    for (auto signal : {&SettingsStore::testerUIActiveChanged, &SettingsStore::liveTextPreviewChanged,
                        &SettingsStore::statusLabelModeChanged, &SettingsStore::statusLabelDelayChanged,
                        &SettingsStore::horizontalCloseCollapseChanged,
                        &SettingsStore::maxLiveTextHeightChanged, &SettingsStore::scrollFadeHeightChanged})
        connect(&settings, signal, this, changed);
    connect(&settings, &SettingsStore::maxLiveTextHeightChanged, this,
            &RecorderViewModel::previewTextChanged);
    connect(&visibility, &RecorderVisibility::isVisibleChanged, this, [this] {
        if (visibility_ && !visibility_->isVisible())
            textHeight_ = 0;
        Q_EMIT stateChanged();
        Q_EMIT textHeightChanged();
    });
    connect(&visibility, &RecorderVisibility::isCollapsingChanged, this, changed);
    refreshLabels(); // the view's appearance
}

RecorderViewModel::~RecorderViewModel() {
    cancelLabels();
}

void RecorderViewModel::setGeometry(NotchGeometry geometry) {
    if (geometry_ == geometry)
        return;
    geometry_ = geometry;
    Q_EMIT geometryChanged();
    Q_EMIT stateChanged();
    Q_EMIT previewTextChanged(); // as much as the wider or narrower lines can show
}

bool RecorderViewModel::isProcessing(Phase phase) {
    return phase == Phase::finalizing || phase == Phase::refining || phase == Phase::assisting ||
           phase == Phase::rescuing;
}

RecorderViewModel::Phase RecorderViewModel::phaseNow() const {
    return session_ ? phase_.phase() : Phase::idle;
}

bool RecorderViewModel::testerUI() const {
    return settings_ && settings_->testerUIActive();
}

bool RecorderViewModel::micLive() const {
    return session_ && session_->micLive();
}

QString RecorderViewModel::dictation() const {
    if (!session_ || !session_->currentDictationID())
        return {};
    return session_->currentDictationID()->toString(QUuid::WithoutBraces);
}

QString RecorderViewModel::previewText() const {
    if (!session_)
        return {};
    // The zone's lines are as wide as the pill is while it shows live text.
    const double pill = geometry_.hasNotch ? geometry_.width + 2 * kWingWidth : kNonNotchWidth;
    return LiveTextZone::shownText(session_->previewText(), LiveTextZone::capacity(pill, zoneCap()));
}

bool RecorderViewModel::showsLiveText() const {
    if (testerUI() && settings_ && !settings_->liveTextPreview())
        return false;
    if (!session_ || session_->previewText().isEmpty())
        return false;
    return phaseNow() == Phase::recording;
}

QString RecorderViewModel::recordingWarning() const {
    if (!session_ || phaseNow() != Phase::recording)
        return {};
    if (session_->streamDetached())
        return QCoreApplication::translate("RecorderView", "Verbindung unterbrochen. Aufnahme läuft weiter.");
    if (session_->micSilent())
        return QCoreApplication::translate("RecorderView", "Kein Ton vom Mikrofon.");
    return {};
}

QString RecorderViewModel::errorText() const {
    if (session_ && session_->errorMessage())
        return *session_->errorMessage();
    if (session_ && session_->noticeMessage())
        return *session_->noticeMessage();
    if (showsLiveText())
        return {};
    return recordingWarning();
}

RecorderViewModel::DisplayState RecorderViewModel::displayState() const {
    if (!visibility_ || !visibility_->isVisible())
        return DisplayState::collapsed;
    if (!errorText().isEmpty())
        return DisplayState::error;
    if (showsLiveText())
        return DisplayState::liveText;
    return DisplayState::active;
}

qreal RecorderViewModel::pillWidth() const {
    const double collapsed = geometry_.hasNotch ? std::max(1.0, geometry_.width) : kNonNotchCollapsedWidth;
    const bool collapsing = visibility_ && visibility_->isCollapsing();
    if (collapsing && testerUI() && settings_ && settings_->horizontalCloseCollapse())
        return collapsed;
    if (displayState() != DisplayState::collapsed)
        return geometry_.hasNotch ? geometry_.width + 2 * kWingWidth : kNonNotchWidth;
    return collapsed;
}

QString RecorderViewModel::statusText() const {
    if (session_ && session_->errorMessage())
        return QCoreApplication::translate("RecorderView", "Fehler");
    switch (phaseNow()) {
    case Phase::connecting:
        return QCoreApplication::translate("RecorderView", "Verbinde …");
    case Phase::finalizing:
        return QCoreApplication::translate("RecorderView", "Verarbeitung …");
    case Phase::refining:
        return QCoreApplication::translate("RecorderView", "Verfeinern …");
    case Phase::assisting:
        return QCoreApplication::translate("RecorderView", "Denkt nach …");
    default:
        return {};
    }
}

bool RecorderViewModel::showsStatusLabel() const {
    const Phase phase = phaseNow();
    if (phase == Phase::connecting)
        return showConnectingLabel_;
    if (!isProcessing(phase))
        return true;
    if (testerUI() && settings_) {
        switch (settings_->statusLabelMode()) {
        case StatusLabelMode::instant:
            return true;
        case StatusLabelMode::hidden:
            return false;
        case StatusLabelMode::delayed:
            return showStatusLabel_;
        }
    }
    return showStatusLabel_;
}

QColor RecorderViewModel::lightOverride() const {
    if (session_ && session_->errorMessage())
        return QColor(200, 68, 59);
    if ((session_ && session_->noticeMessage()) || !recordingWarning().isEmpty())
        return QColor(199, 122, 26);
    return {};
}

bool RecorderViewModel::showsTranslationChip() const {
    return session_ && ((session_->translationActive() && session_->translationTargetLanguage()) ||
                        session_->translationPaused());
}

QString RecorderViewModel::translationCode() const {
    if (session_ && session_->translationActive() && session_->translationTargetLanguage())
        return *session_->translationTargetLanguage();
    return {};
}

bool RecorderViewModel::translationPaused() const {
    return session_ && !(session_->translationActive() && session_->translationTargetLanguage()) &&
           session_->translationPaused();
}

qreal RecorderViewModel::zoneCap() const {
    return settings_ ? settings_->maxLiveTextHeight() : 250;
}

qreal RecorderViewModel::fadeHeight() const {
    return settings_ ? settings_->scrollFadeHeight() : 48;
}

void RecorderViewModel::reportTextHeight(qreal height) {
    if (!(height > textHeight_))
        return;
    textHeight_ = height;
    Q_EMIT textHeightChanged();
}

Duration RecorderViewModel::labelDelay() const {
    if (!testerUI() || !settings_)
        return kDefaultLabelDelay;
    const double seconds = settings_->statusLabelDelay();
    if (!std::isfinite(seconds))
        return kDefaultLabelDelay;
    return fromSeconds(std::clamp(seconds, 0.0, 3600.0));
}

void RecorderViewModel::onPhase() {
    const Phase phase = phaseNow();
    if (phase != lastPhase_) {
        lastPhase_ = phase;
        refreshLabels();
        if (phase == Phase::connecting)
            textHeight_ = 0;
    }
    Q_EMIT stateChanged();
    Q_EMIT textHeightChanged();
}

void RecorderViewModel::cancelLabels() {
    statusLabelTask_.cancel();
    connectingLabelTask_.cancel();
}

void RecorderViewModel::refreshLabels() {
    const Phase phase = phaseNow();
    statusLabelTask_.cancel();
    showStatusLabel_ = false;
    const bool delayed =
        !testerUI() || (settings_ && settings_->statusLabelMode() == StatusLabelMode::delayed);
    if (delayed && isProcessing(phase))
        statusLabelTask_ =
            Scheduler::current().after(MainQueue::instance(), labelDelay(), [self = QPointer(this)] {
                if (!self)
                    return;
                self->showStatusLabel_ = true;
                Q_EMIT self->stateChanged();
            });
    connectingLabelTask_.cancel();
    showConnectingLabel_ = false;
    if (phase == Phase::connecting)
        connectingLabelTask_ =
            Scheduler::current().after(MainQueue::instance(), kSlowPhaseDelay, [self = QPointer(this)] {
                if (!self)
                    return;
                self->showConnectingLabel_ = true;
                Q_EMIT self->stateChanged();
            });
}

} // namespace zv
