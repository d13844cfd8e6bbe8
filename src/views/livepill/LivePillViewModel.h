#pragma once
// What the live pill shows while a dictation writes straight into the field: the status dot, the
// level bars while the microphone records (in a slot that keeps its size), the translation chip
// and the anchor chip; and how far the pill has emerged or closed. LivePill.qml only draws it.

#include "components/LevelBars.h"
#include "controller/PublishedDictation.h"
#include "session/DictationSession.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace zv {

class LivePillVisibility : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the live pill's presenter")
    Q_PROPERTY(bool isVisible READ isVisible WRITE setVisible NOTIFY isVisibleChanged)
    Q_PROPERTY(bool isClosing READ isClosing WRITE setClosing NOTIFY isClosingChanged)

public:
    bool isVisible() const { return isVisible_; }
    void setVisible(bool visible);
    bool isClosing() const { return isClosing_; }
    void setClosing(bool closing);

Q_SIGNALS:
    void isVisibleChanged();
    void isClosingChanged();

private:
    bool isVisible_ = false;
    bool isClosing_ = false;
};

class LivePillViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the live pill's presenter")
    Q_PROPERTY(zv::LivePillVisibility* visibility READ visibility CONSTANT)
    Q_PROPERTY(zv::LevelSource* levelSource READ levelSource CONSTANT)
    Q_PROPERTY(int phase READ phase NOTIFY stateChanged)
    Q_PROPERTY(bool micLive READ micLive NOTIFY stateChanged)
    Q_PROPERTY(QString dictation READ dictation NOTIFY stateChanged)
    Q_PROPERTY(bool showsBars READ showsBars NOTIFY stateChanged)
    Q_PROPERTY(bool hasLightOverride READ hasLightOverride NOTIFY stateChanged)
    Q_PROPERTY(bool showsTranslationChip READ showsTranslationChip NOTIFY stateChanged)
    Q_PROPERTY(QString translationCode READ translationCode NOTIFY stateChanged)
    Q_PROPERTY(bool translationPaused READ translationPaused NOTIFY stateChanged)
    Q_PROPERTY(QString anchorLabel READ anchorLabel NOTIFY stateChanged)
    Q_PROPERTY(qreal pillOpacity READ pillOpacity NOTIFY stateChanged)
    Q_PROPERTY(qreal pillScale READ pillScale NOTIFY stateChanged)
    Q_PROPERTY(qreal pillOffset READ pillOffset NOTIFY stateChanged)

public:
    enum class DisplayState { collapsed, connecting, recording, processing, closing };
    Q_ENUM(DisplayState)
    using Phase = DictationSession::Phase;
    static inline const QColor kAmber = QColor(199, 122, 26);

    // `phase` is the dictation's phase as the pipeline publishes it (it outlives the model).
    LivePillViewModel(std::shared_ptr<DictationSession> session, const PublishedDictation& phase,
                      LivePillVisibility& visibility);

    LivePillVisibility* visibility() const { return visibility_; }
    LevelSource* levelSource() { return &level_; }
    DisplayState displayState() const;
    int phase() const { return int(phaseNow()); }
    bool micLive() const { return session_ && session_->micLive(); }
    QString dictation() const;
    bool showsBars() const { return displayState() == DisplayState::recording; }
    bool hasLightOverride() const;
    bool showsTranslationChip() const;
    QString translationCode() const;
    bool translationPaused() const;
    QString anchorLabel() const;
    qreal pillOpacity() const;
    qreal pillScale() const;
    qreal pillOffset() const;

    // The session's plain fields (chips) are read again.
    void refresh() { Q_EMIT stateChanged(); }

Q_SIGNALS:
    void stateChanged();

private:
    Phase phaseNow() const { return session_ ? phase_.phase() : Phase::idle; }
    bool closing() const { return visibility_ && visibility_->isClosing(); }

    std::shared_ptr<DictationSession> session_;
    const PublishedDictation& phase_;
    QPointer<LivePillVisibility> visibility_;
    LevelSource level_;
};

} // namespace zv
