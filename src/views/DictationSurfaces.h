#pragma once
// The dictation's floating surfaces as a dictation asks for them: the notch recorder and the
// live pill, once the front end built their presenters, and the assistant's answer panel and cursor
// badge. Before that (and in a program without a screen) nothing is shown, as for an absent peer.
// Neither the recorder nor the pill ever takes the keyboard; whether another of the program's
// panels has it, the window system says.

#include "controller/ControllerSeams.h"
#include "fields/OwnPanelFocus.h"

#include <QPointer>

namespace zv {

class AnswerPresenter;
class AssistantCursorPresenter;
class LivePillPresenter;
class RecorderPresenter;

class DictationSurfaces final : public PanelSeam {
public:
    // `keyboard` outlives the surfaces.
    explicit DictationSurfaces(const OwnPanelFocus& keyboard) : keyboard_(keyboard) {}

    void attach(RecorderPresenter* recorder, LivePillPresenter* livePill);
    void attachAssistant(AnswerPresenter* answer, AssistantCursorPresenter* cursor);

    void showRecorder() override;
    void hideRecorder() override;
    void showLivePill() override;
    void hideLivePill() override;
    bool livePillVisible() const override;
    // One of the program's floating panels holds the keyboard.
    bool ownPanelIsKey() const override { return keyboard_.ownPanelIsKey(); }
    // The answer panel's question field has the keyboard.
    bool ownInputPanelVisible() const override;
    // The room the cursor badge keeps free at the bottom of the screen.
    double cursorPanelReservedHeight() const override;

private:
    const OwnPanelFocus& keyboard_;
    QPointer<RecorderPresenter> recorder_;
    QPointer<LivePillPresenter> livePill_;
    QPointer<AnswerPresenter> answer_;
    QPointer<AssistantCursorPresenter> cursor_;
};

} // namespace zv
