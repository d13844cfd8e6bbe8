#include "diagnostics/TelemetryRoute.h"

#include "diagnostics/TelemetryBuffer.h"
#include "diagnostics/TelemetryUploader.h"

namespace zv {

namespace detail_TelemetryRoute {

class Installed final : public TelemetryRoute {
public:
    std::shared_ptr<TelemetryBuffer> buffer() const override { return TelemetryBuffer::sharedPointer(); }
    void scheduleIdleFlush() override {
        if (TelemetryUploader* uploader = TelemetryUploader::shared())
            uploader->scheduleIdleFlush();
    }
    bool dictationActive() const override {
        const TelemetryUploader* uploader = TelemetryUploader::shared();
        return uploader && uploader->dictationActive();
    }
};

class None final : public TelemetryRoute {
public:
    std::shared_ptr<TelemetryBuffer> buffer() const override { return nullptr; }
    void scheduleIdleFlush() override {}
    bool dictationActive() const override { return false; }
};

} // namespace detail_TelemetryRoute

TelemetryRoute& installedTelemetryRoute() {
    static auto* route = new detail_TelemetryRoute::Installed(); // kept for the process
    return *route;
}

TelemetryRoute& noTelemetryRoute() {
    static auto* route = new detail_TelemetryRoute::None(); // kept for the process
    return *route;
}

} // namespace zv
