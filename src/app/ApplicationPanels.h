#pragma once
// The dictation's floating surfaces as the controller reaches them: the notch recorder and the
// live pill, once the front end built their presenters. Before that (and in a program without a
// screen) nothing is shown, as for an absent peer. Neither panel ever takes the keyboard.

#include "controller/ControllerSeams.h"

#include <QPointer>

namespace zv {

class LivePillPresenter;
class RecorderPresenter;

class ApplicationPanels final : public PanelSeam {
public:
    void attach(RecorderPresenter* recorder, LivePillPresenter* livePill);

    void showRecorder() override;
    void hideRecorder() override;
    void showLivePill() override;
    void hideLivePill() override;
    bool livePillVisible() const override;
    // The recorder and the live pill never become key.
    bool ownPanelIsKey() const override { return false; }

private:
    QPointer<RecorderPresenter> recorder_;
    QPointer<LivePillPresenter> livePill_;
};

} // namespace zv
