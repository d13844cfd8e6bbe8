#pragma once
// The output-mode cards' stages: the coloured field behind each (ModeStageField, from the
// palette of its mode) and the pictures of the two dictation panels on it, drawn by the panels'
// own views from one preview session that is never started and whose level breathes slowly
// (ModeStagePreviews, owned by the application object and shared by every card on screen).

#include "audio/DictationRecorderFiles.h"
#include "components/Saturation.h"
#include "foundation/Cancellable.h"
#include "views/livepill/LivePillViewModel.h"
#include "views/recorder/RecorderViewModel.h"

#include <QColor>
#include <QObject>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace zv {

class DictationSession;
class SettingsStore;

enum class ModeStageMode { standard, live };

struct ZVModeStagePalette {
    QColor base;
    QColor bloom;
    QPointF bloomCenter;
    QColor counter;
    QPointF counterCenter;
    QColor accent;
    QPointF accentCenter;
    bool operator==(const ZVModeStagePalette&) const = default;
};

ZVModeStagePalette modeStagePalette(ModeStageMode mode, bool dark);

class ModeStageField : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool live READ live WRITE setLive NOTIFY changed)
    Q_PROPERTY(double saturation READ saturation WRITE setSaturation NOTIFY changed)

public:
    explicit ModeStageField(QQuickItem* parent = nullptr);
    bool live() const { return live_; }
    void setLive(bool live);
    double saturation() const { return saturation_; }
    void setSaturation(double saturation);
    void paint(QPainter* painter) override;

Q_SIGNALS:
    void changed();

private:
    bool live_ = false;
    double saturation_ = 1;
};

class ModeStagePreviews : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the application object makes the stage previews")
    Q_PROPERTY(zv::RecorderViewModel* recorder READ recorder CONSTANT)
    Q_PROPERTY(zv::LivePillViewModel* livePill READ livePill CONSTANT)

public:
    static constexpr Duration kTick = std::chrono::milliseconds(50);
    static constexpr double kPeriodSeconds = 2.6;

    explicit ModeStagePreviews(SettingsStore& settings);
    ~ModeStagePreviews() override;

    RecorderViewModel* recorder() const { return recorder_.get(); }
    LivePillViewModel* livePill() const { return livePill_.get(); }
    float level() const;
    bool animating() const { return !ticks_.isCancelled() && running_; }

    // A preview came on screen or left it; with the platform's reduce-motion setting.
    Q_INVOKABLE void previewShown(bool reduceMotion);
    Q_INVOKABLE void previewHidden();
    Q_INVOKABLE void setReduceMotion(bool reduceMotion);

    // 0.5 + 0.18 · sin(2πt / 2.6).
    static float levelAt(double seconds);

private:
    void restart();
    void tick();

    // The preview never records.
    NoRecordingFiles recordings_;
    std::shared_ptr<DictationSession> session_;
    // The preview's phase is its session's: nothing is ever processed here.
    std::unique_ptr<PublishedDictation> phase_;
    std::unique_ptr<RecorderVisibility> recorderVisibility_;
    std::unique_ptr<LivePillVisibility> livePillVisibility_;
    std::unique_ptr<RecorderViewModel> recorder_;
    std::unique_ptr<LivePillViewModel> livePill_;
    int shown_ = 0;
    bool reduceMotion_ = false;
    bool running_ = false;
    Duration start_{};
    Cancellable ticks_;
};

} // namespace zv
