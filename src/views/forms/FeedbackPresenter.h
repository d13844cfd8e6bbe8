#pragma once
// The feedback form: opened from the menu, the settings or the feedback prompt, centred a little
// above the middle of the screen under the mouse; closed on Esc, the cancel button, a click
// elsewhere, 1.5 s after a successful send, or by its owner. The model outlives every panel, so
// an unsent draft is there again at the next opening; a sent form opens empty.

#include "base/Clock.h"
#include "foundation/Cancellable.h"
#include "views/forms/FeedbackModel.h"

#include <QObject>
#include <QPointer>

#include <chrono>
#include <memory>

class QQmlEngine;

namespace zv {

class SchwebePanel;
class ScreenSource;

class FeedbackPresenter : public QObject {
    Q_OBJECT
public:
    static constexpr Duration kConfirmationHold = std::chrono::milliseconds(1500);

    // `screens` outlives the presenter.
    FeedbackPresenter(QQmlEngine& engine, const ScreenSource& screens, FeedbackModel::Services services);
    ~FeedbackPresenter() override;

    void show(FeedbackContext context);
    // Closes the form; with `resetDraft`, or after a successful send, the model empties too.
    void hide(bool resetDraft);

    // The stored appearance the panel follows; none: the desktop's.
    QPointer<QObject> appearance;

    bool isVisible() const;
    SchwebePanel* panel() const { return panel_.get(); }
    FeedbackModel& model() { return *model_; }

Q_SIGNALS:
    // A feedback went out; the form closes after a moment.
    void sent();

private:
    void build();
    void teardown();
    void closeAfterSend();

    QQmlEngine& engine_;
    const ScreenSource& screens_;
    std::unique_ptr<FeedbackModel> model_;
    std::unique_ptr<SchwebePanel> panel_;
    Cancellable closeWork_;
    bool wasKey_ = false;
};

} // namespace zv
