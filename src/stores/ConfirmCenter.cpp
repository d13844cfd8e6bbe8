#include "stores/ConfirmCenter.h"

namespace zv {

void ConfirmCenter::raise(ConfirmRequest request) {
    request_ = std::move(request);
    Q_EMIT requestChanged();
}

void ConfirmCenter::answer(const QUuid& requestID, const QUuid& actionID) {
    if (!request_ || request_->id != requestID)
        return;
    std::function<void()> handler;
    for (const auto& action : request_->actions)
        if (action.id == actionID)
            handler = action.handler;
    // A copy: the handler may raise the next request, which replaces this one.
    if (handler)
        handler();
    dismiss(requestID);
}

void ConfirmCenter::dismiss(const QUuid& requestID) {
    if (!request_ || request_->id != requestID)
        return;
    request_.reset();
    Q_EMIT requestChanged();
}

} // namespace zv
