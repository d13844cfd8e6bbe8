#include "hotkeys/KeyCaptureSource.h"

namespace zv {

namespace detail_KeyCaptureSource {

KeyCaptureSource* gShared = nullptr;

} // namespace detail_KeyCaptureSource

KeyCaptureSource* KeyCaptureSource::shared() {
    return detail_KeyCaptureSource::gShared;
}

void KeyCaptureSource::setShared(KeyCaptureSource* source) {
    detail_KeyCaptureSource::gShared = source;
}

} // namespace zv
