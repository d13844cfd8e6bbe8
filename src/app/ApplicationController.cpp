// The dictation controller: one for the run, holding the stores weakly; it goes before them at
// the end.

#include "app/Application.h"

#include "stores/DictationController.h"

namespace zv {

void Application::startController() {
    controller_ = std::make_unique<DictationController>();
    controller_->session = dictationSession_;
    controller_->settings = settings_.get();
    controller_->store = session_.get();
    controller_->history = history_.get();
    controller_->account = account_.get();
    started(QStringLiteral("dictation controller"), [this] { controller_.reset(); });
    startControllerRescue();
}

} // namespace zv
