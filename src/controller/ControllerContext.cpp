#include "controller/ControllerContext.h"

#include "stores/SessionStore.h"

namespace zv {

bool ControllerContext::signedIn() const {
    return store().session().has_value();
}

std::optional<QString> ControllerContext::sessionToken() const {
    if (!signedIn())
        return std::nullopt;
    return store().session()->token;
}

std::optional<QString> ControllerContext::signedInUserID() const {
    if (!signedIn())
        return std::nullopt;
    return QString::number(store().session()->profile.id);
}

} // namespace zv
