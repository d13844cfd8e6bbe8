#pragma once
// The coloured dot at the left of the recorder and of the live pill, and the rotating arc the
// recorder shows while a text is processed. The dot is green while the microphone records, grey
// while connecting, the accent colour once a phase has lasted 2 s (the recorder imposes red or
// amber for an error or a warning); the live pill breathes instead of standing still when slow.

#include "foundation/Cancellable.h"
#include "session/DictationSession.h"

#include <QColor>
#include <QObject>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace zv {

// Whether the phase of the status light lasted long enough to count as slow: 2 s of connecting,
// or of processing phases in a row.
class RecorderStatusTiming : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isSlow READ isSlow NOTIFY isSlowChanged)

public:
    using Phase = DictationSession::Phase;
    static constexpr Duration kSlowDelay = std::chrono::seconds(2);

    explicit RecorderStatusTiming(QObject* parent = nullptr) : QObject(parent) {}
    ~RecorderStatusTiming() override { delay_.cancel(); }

    bool isSlow() const { return isSlow_; }
    Phase phase() const { return phase_; }
    const QString& session() const { return session_; }
    bool timerPending() const { return pending_; }

    // The light's input: effective phase, dictation (empty: none), visibility and closing.
    void update(Phase phase, const QString& session, bool isVisible, bool isClosing);
    void cancelTimer();

    static bool isProcessing(Phase phase);

Q_SIGNALS:
    void isSlowChanged();

private:
    void setSlow(bool slow);
    void startTimer();

    bool isSlow_ = false;
    Phase phase_ = Phase::idle;
    QString session_;
    bool pending_ = false;
    Cancellable delay_;
};

// What the dot shows, from the dictation's state; the view draws it.
class StatusLightState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int phase READ phase WRITE setPhase NOTIFY inputChanged)
    Q_PROPERTY(bool micLive READ micLive WRITE setMicLive NOTIFY inputChanged)
    Q_PROPERTY(QString session READ session WRITE setSession NOTIFY inputChanged)
    Q_PROPERTY(bool lightVisible READ lightVisible WRITE setLightVisible NOTIFY inputChanged)
    Q_PROPERTY(bool closing READ closing WRITE setClosing NOTIFY inputChanged)
    // The colour the user imposes, while `hasOverride`.
    Q_PROPERTY(QColor overrideColor READ overrideColor WRITE setOverrideColor NOTIFY inputChanged)
    Q_PROPERTY(bool hasOverride READ hasOverride WRITE setHasOverride NOTIFY inputChanged)
    Q_PROPERTY(bool pulsesWhenSlow READ pulsesWhenSlow WRITE setPulsesWhenSlow NOTIFY inputChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY inputChanged)
    Q_PROPERTY(QColor accentColor READ accentColor WRITE setAccentColor NOTIFY inputChanged)
    // The colour saturation the light is drawn at (1: as it is; a stage's idle card draws less).
    Q_PROPERTY(double saturation READ saturation WRITE setSaturation NOTIFY inputChanged)
    Q_PROPERTY(bool slowNow READ slowNow NOTIFY outputChanged)
    Q_PROPERTY(bool showsPulse READ showsPulse NOTIFY outputChanged)
    Q_PROPERTY(QColor color READ color NOTIFY outputChanged)
    // The accent colour the slow light breathes in.
    Q_PROPERTY(QColor pulseColor READ pulseColor NOTIFY outputChanged)

public:
    using Phase = DictationSession::Phase;
    static inline const QColor kGrey = QColor(140, 139, 133);
    static inline const QColor kGreen = QColor::fromRgbF(0.20f, 0.78f, 0.37f);
    static inline const QColor kRed = QColor(200, 68, 59);
    static inline const QColor kAmber = QColor(199, 122, 26);

    explicit StatusLightState(QObject* parent = nullptr);
    ~StatusLightState() override { timing_.cancelTimer(); }

    int phase() const { return int(phase_); }
    void setPhase(int phase);
    bool micLive() const { return micLive_; }
    void setMicLive(bool live);
    QString session() const { return session_; }
    void setSession(const QString& session);
    bool lightVisible() const { return visible_; }
    void setLightVisible(bool visible);
    bool closing() const { return closing_; }
    void setClosing(bool closing);
    QColor overrideColor() const { return override_; }
    void setOverrideColor(const QColor& color);
    bool hasOverride() const { return hasOverride_; }
    void setHasOverride(bool has);
    bool pulsesWhenSlow() const { return pulses_; }
    void setPulsesWhenSlow(bool pulses);
    bool reduceMotion() const { return reduceMotion_; }
    void setReduceMotion(bool reduce);
    QColor accentColor() const { return accent_; }
    void setAccentColor(const QColor& color);
    double saturation() const { return saturation_; }
    void setSaturation(double saturation);

    bool slowNow() const;
    bool showsPulse() const;
    QColor color() const;
    QColor pulseColor() const;
    const RecorderStatusTiming& timing() const { return timing_; }

Q_SIGNALS:
    void inputChanged();
    void outputChanged();

private:
    // The timing follows changes of these only.
    struct Input {
        Phase phase;
        QString session;
        bool isVisible;
        bool isClosing;
        bool operator==(const Input&) const = default;
    };
    void changed();

    std::optional<Input> lastInput_;

    Phase phase_ = Phase::idle;
    bool micLive_ = false;
    QString session_;
    bool visible_ = false;
    bool closing_ = false;
    QColor override_;
    bool hasOverride_ = false;
    bool pulses_ = false;
    bool reduceMotion_ = false;
    QColor accent_ = QColor(255, 122, 61);
    double saturation_ = 1;
    RecorderStatusTiming timing_;
};

// The spinner's two circles: the faint track and the arc, turned by `angle` degrees.
class SpinnerArc : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color MEMBER color_ NOTIFY changed)
    Q_PROPERTY(qreal lineWidth MEMBER lineWidth_ NOTIFY changed)
    Q_PROPERTY(qreal arcFraction MEMBER arcFraction_ NOTIFY changed)
    Q_PROPERTY(qreal trackOpacity MEMBER trackOpacity_ NOTIFY changed)
    Q_PROPERTY(qreal arcOpacity MEMBER arcOpacity_ NOTIFY changed)
    Q_PROPERTY(qreal angle MEMBER angle_ NOTIFY changed)

public:
    explicit SpinnerArc(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

Q_SIGNALS:
    void changed();

private:
    QColor color_ = Qt::white;
    qreal lineWidth_ = 2;
    qreal arcFraction_ = 0.3;
    qreal trackOpacity_ = 0.24;
    qreal arcOpacity_ = 0.6;
    qreal angle_ = 0;
};

} // namespace zv
