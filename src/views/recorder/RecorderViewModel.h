#pragma once
// What the notch recorder shows: the black pill hanging from the top edge of the screen, with the
// status light and, in its right wing, the level bars, the processing spinner or a short label;
// under it the live text, a recording warning or an error row. The view (RecorderView.qml) only
// draws these values; the recorder presenter drives the visibility.

#include "components/LevelBars.h"
#include "components/ScreenGeometry.h"
#include "controller/PublishedDictation.h"
#include "foundation/Cancellable.h"
#include "session/DictationSession.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace zv {

class SettingsStore;

// Whether the pill is (becoming) visible, and whether it is fading back into the notch.
class RecorderVisibility : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the recorder presenter")
    Q_PROPERTY(bool isVisible READ isVisible WRITE setVisible NOTIFY isVisibleChanged)
    Q_PROPERTY(bool isCollapsing READ isCollapsing WRITE setCollapsing NOTIFY isCollapsingChanged)

public:
    bool isVisible() const { return isVisible_; }
    void setVisible(bool visible);
    bool isCollapsing() const { return isCollapsing_; }
    void setCollapsing(bool collapsing);

Q_SIGNALS:
    void isVisibleChanged();
    void isCollapsingChanged();

private:
    bool isVisible_ = false;
    bool isCollapsing_ = false;
};

// The live-text zone: the text anchored at the top, or at the bottom once it is taller than the
// cap (its first lines cut off under a fade).
namespace LiveTextZone {
// The zone's height for a text of `textHeight`.
double height(double textHeight, double floor, double cap, double openFraction);
// The text's top edge in a zone; the fade's top edge (above the zone, hidden, unless it overflows).
double textTop(double boundsHeight, double textHeight, double cap);
double fadeTop(double textHeight, double cap, double fadeHeight);
// How many characters (graphemes) a zone of `cap` points over lines `textWidth` wide can show at
// most: more lines than fit, each of the narrowest characters.
qsizetype capacity(double textWidth, double cap);
// The end of `text` the zone lays out: the zone shows the newest lines only, and laying out a
// long text (one without spaces above all) takes seconds. At least `capacity` characters, whole
// graphemes, and a start that moves in steps, so the lines shown keep their breaks while the text
// grows.
QString shownText(const QString& text, qsizetype capacity);
} // namespace LiveTextZone

class RecorderViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the recorder presenter")
    Q_PROPERTY(zv::RecorderVisibility* visibility READ visibility CONSTANT)
    Q_PROPERTY(zv::LevelSource* levelSource READ levelSource CONSTANT)
    Q_PROPERTY(bool hasNotch READ hasNotch NOTIFY geometryChanged)
    Q_PROPERTY(qreal notchWidth READ notchWidth NOTIFY geometryChanged)
    Q_PROPERTY(qreal rowHeight READ rowHeight NOTIFY geometryChanged)
    Q_PROPERTY(int phase READ phase NOTIFY stateChanged)
    Q_PROPERTY(bool micLive READ micLive NOTIFY stateChanged)
    Q_PROPERTY(QString dictation READ dictation NOTIFY stateChanged)
    Q_PROPERTY(bool recording READ recording NOTIFY stateChanged)
    Q_PROPERTY(bool processing READ processing NOTIFY stateChanged)
    Q_PROPERTY(QString previewText READ previewText NOTIFY previewTextChanged)
    Q_PROPERTY(bool showsLiveText READ showsLiveText NOTIFY stateChanged)
    Q_PROPERTY(QString recordingWarning READ recordingWarning NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    Q_PROPERTY(DisplayState displayState READ displayState NOTIFY stateChanged)
    Q_PROPERTY(bool collapsed READ collapsed NOTIFY stateChanged)
    Q_PROPERTY(qreal pillWidth READ pillWidth NOTIFY stateChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY stateChanged)
    Q_PROPERTY(bool showsStatusLabel READ showsStatusLabel NOTIFY stateChanged)
    Q_PROPERTY(bool hasLightOverride READ hasLightOverride NOTIFY stateChanged)
    Q_PROPERTY(QColor lightOverride READ lightOverride NOTIFY stateChanged)
    Q_PROPERTY(bool showsTranslationChip READ showsTranslationChip NOTIFY stateChanged)
    Q_PROPERTY(QString translationCode READ translationCode NOTIFY stateChanged)
    Q_PROPERTY(bool translationPaused READ translationPaused NOTIFY stateChanged)
    Q_PROPERTY(qreal textHeight READ textHeight NOTIFY textHeightChanged)
    Q_PROPERTY(qreal zoneFloor READ zoneFloor NOTIFY textHeightChanged)
    Q_PROPERTY(qreal zoneCap READ zoneCap NOTIFY stateChanged)
    Q_PROPERTY(qreal fadeHeight READ fadeHeight NOTIFY stateChanged)

public:
    enum class DisplayState { collapsed, active, liveText, error };
    Q_ENUM(DisplayState)
    using Phase = DictationSession::Phase;

    static constexpr double kWingWidth = 114;
    static constexpr double kNonNotchWidth = 372;
    static constexpr double kNonNotchCollapsedWidth = 186;
    static constexpr double kMinPanelHeight = 54;
    static constexpr double kNotchWidthInset = 12;
    static constexpr Duration kSlowPhaseDelay = std::chrono::seconds(2);
    static constexpr Duration kDefaultLabelDelay = std::chrono::milliseconds(700);
    static inline const QColor kNotchInk = QColor::fromRgbF(0.88f, 0.88f, 0.88f);

    // `phase` is the dictation's phase as the pipeline publishes it (it outlives the model).
    RecorderViewModel(std::shared_ptr<DictationSession> session, const PublishedDictation& phase,
                      SettingsStore& settings, RecorderVisibility& visibility, NotchGeometry geometry);
    ~RecorderViewModel() override;

    RecorderVisibility* visibility() const { return visibility_; }
    LevelSource* levelSource() { return &level_; }
    const NotchGeometry& geometry() const { return geometry_; }
    void setGeometry(NotchGeometry geometry);
    bool hasNotch() const { return geometry_.hasNotch; }
    qreal notchWidth() const { return geometry_.width; }
    qreal rowHeight() const { return geometry_.height; }

    int phase() const { return int(phaseNow()); }
    bool micLive() const;
    QString dictation() const;
    bool recording() const { return phaseNow() == Phase::recording; }
    bool processing() const { return isProcessing(phaseNow()); }
    QString previewText() const;
    bool showsLiveText() const;
    QString recordingWarning() const;
    QString errorText() const;
    DisplayState displayState() const;
    bool collapsed() const { return displayState() == DisplayState::collapsed; }
    qreal pillWidth() const;
    QString statusText() const;
    bool showsStatusLabel() const;
    bool hasLightOverride() const { return lightOverride().isValid(); }
    QColor lightOverride() const;
    bool showsTranslationChip() const;
    QString translationCode() const;
    bool translationPaused() const;
    qreal textHeight() const { return textHeight_; }
    qreal zoneFloor() const { return std::max(textHeight_, kMinPanelHeight); }
    qreal zoneCap() const;
    qreal fadeHeight() const;

    // The padded live text measured this height: the zone never shrinks within a dictation.
    Q_INVOKABLE void reportTextHeight(qreal height);
    Q_INVOKABLE qreal zoneHeight(qreal textHeight, qreal openFraction) const {
        return LiveTextZone::height(textHeight, zoneFloor(), zoneCap(), openFraction);
    }
    Q_INVOKABLE qreal textTop(qreal boundsHeight, qreal textHeight) const {
        return LiveTextZone::textTop(boundsHeight, textHeight, zoneCap());
    }
    Q_INVOKABLE qreal fadeTop(qreal textHeight) const {
        return LiveTextZone::fadeTop(textHeight, zoneCap(), fadeHeight());
    }

    static bool isProcessing(Phase phase);
    // The processing label's delay: the tester's setting when the tester interface is on, else
    // 0.7 s; negative as 0, a value that is no number of seconds as 0.7 s, at most an hour.
    Duration labelDelay() const;

Q_SIGNALS:
    void geometryChanged();
    void stateChanged();
    // The live text alone changed (what else shows it changes only when it starts or empties).
    void previewTextChanged();
    void textHeightChanged();

private:
    Phase phaseNow() const;
    bool testerUI() const;
    void onPhase();
    void refreshLabels();
    void cancelLabels();

    std::shared_ptr<DictationSession> session_;
    const PublishedDictation& phase_;
    QPointer<SettingsStore> settings_;
    QPointer<RecorderVisibility> visibility_;
    NotchGeometry geometry_;
    LevelSource level_;
    Phase lastPhase_ = Phase::idle;
    qreal textHeight_ = 0;
    bool hadPreviewText_ = false;
    bool showStatusLabel_ = false;
    bool showConnectingLabel_ = false;
    Cancellable statusLabelTask_;
    Cancellable connectingLabelTask_;
};

} // namespace zv
