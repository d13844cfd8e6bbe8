#pragma once
// Where the diagnostic log and the settings telemetry hand their telemetry on: the run's buffer
// (none: the event is dropped) and the uploader, which sends shortly after a stored event and
// holds back while a dictation runs. Any thread.

#include <memory>

namespace zv {

class TelemetryBuffer;

struct TelemetryRoute {
    virtual ~TelemetryRoute() = default;
    virtual std::shared_ptr<TelemetryBuffer> buffer() const = 0;
    virtual void scheduleIdleFlush() = 0;
    virtual bool dictationActive() const = 0;
};

// The buffer and the uploader the application object installed, asked at each call (nothing
// installed: events are dropped, nothing is sent). Lives for the whole process.
TelemetryRoute& installedTelemetryRoute();
// Keeps no telemetry: the log lines stay, the events are dropped. Lives for the whole process.
TelemetryRoute& noTelemetryRoute();

} // namespace zv
