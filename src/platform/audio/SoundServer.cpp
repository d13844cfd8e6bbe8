#include "platform/audio/SoundServer.h"

#include "foundation/Scheduler.h"
#include "platform/audio/UnavailableSoundServer.h"
#include "platform/audio/linux/PulseSoundServer.h"
#include "platform/audio/sim/SimSoundServer.h"

namespace zv {

QString toText(SoundServerError error) {
    switch (error) {
    case SoundServerError::Unavailable:
        return QStringLiteral("unavailable");
    case SoundServerError::Failed:
        return QStringLiteral("failed");
    case SoundServerError::NoSuchEntity:
        return QStringLiteral("noentity");
    case SoundServerError::TimedOut:
        return QStringLiteral("timeout");
    }
    return {};
}

const SoundSink* SoundSinks::find(const QString& name) const {
    if (name.isEmpty())
        return nullptr;
    for (const SoundSink& sink : sinks)
        if (sink.name == name)
            return &sink;
    return nullptr;
}

const SoundSink* SoundSinks::find(std::uint32_t index) const {
    for (const SoundSink& sink : sinks)
        if (sink.index == index)
            return &sink;
    return nullptr;
}

Cancellable startSoundCallTimer(Executor& on, Duration bound, Job expire) {
    return Scheduler::current().after(on, bound, std::move(expire));
}

std::shared_ptr<SoundServer> makeSoundServer(PlatformChoice choice) {
    switch (choice) {
    case PlatformChoice::Sim:
        return std::make_shared<sim::SimSoundServer>();
    case PlatformChoice::Unavailable:
        return std::make_shared<UnavailableSoundServer>();
    case PlatformChoice::Real:
        break;
    }
    return PulseSoundServer::create();
}

} // namespace zv
