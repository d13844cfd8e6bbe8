#include "platform/audio/linux/PulseSoundServer.h"

#include "foundation/MainQueue.h"

#include <pulse/pulseaudio.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>

namespace zv {

namespace detail_PulseSoundServer {

SoundServerError errorOf(pa_context* c) {
    if (!c)
        return SoundServerError::Unavailable;
    const int e = pa_context_errno(c);
    if (e == PA_ERR_NOENTITY)
        return SoundServerError::NoSuchEntity;
    if (e == PA_ERR_CONNECTIONTERMINATED || e == PA_ERR_CONNECTIONREFUSED)
        return SoundServerError::Unavailable;
    return SoundServerError::Failed;
}

QString prop(const pa_proplist* list, const char* key) {
    const char* value = list ? pa_proplist_gets(list, key) : nullptr;
    return value ? QString::fromUtf8(value) : QString();
}

SoundTransport transportOf(const pa_proplist* list) {
    const QString bus = prop(list, PA_PROP_DEVICE_BUS);
    if (bus == QLatin1String("bluetooth"))
        return SoundTransport::Wireless;
    if (bus == QLatin1String("usb") || bus == QLatin1String("pci") || bus == QLatin1String("firewire") ||
        bus == QLatin1String("isa"))
        return SoundTransport::Wired;
    return SoundTransport::Unknown;
}

SoundStream streamOf(std::uint32_t index, std::uint32_t device, const pa_proplist* list, bool muted,
                     bool corked) {
    SoundStream s;
    s.index = index;
    s.device = device;
    bool ok = false;
    const qint64 pid = prop(list, PA_PROP_APPLICATION_PROCESS_ID).toLongLong(&ok);
    if (ok)
        s.pid = pid;
    s.appName = prop(list, PA_PROP_APPLICATION_NAME);
    s.binary = prop(list, PA_PROP_APPLICATION_PROCESS_BINARY);
    s.muted = muted;
    s.corked = corked;
    return s;
}

// A request the server has not answered yet. The server keeps a list of them: a connection that
// ends cancels its requests without a word, and those are then completed and freed from the list.
struct Pending {
    explicit Pending(std::set<Pending*>* l) : live(l) {}
    virtual ~Pending() = default;
    virtual void abandon() = 0;
    std::set<Pending*>* live;
};

void dispose(Pending* p) {
    if (p->live)
        p->live->erase(p);
    delete p;
}

template <class T> struct Call : Pending {
    Call(std::set<Pending*>* l, std::shared_ptr<SoundCall<T>> c) : Pending(l), call(std::move(c)) {}
    void abandon() override { call->finish(std::unexpected(SoundServerError::Unavailable)); }
    std::shared_ptr<SoundCall<T>> call;
};

// A list query in flight: the call, what was collected so far and any follow-up state.
template <class T> struct ListBox : Call<T> {
    using Call<T>::Call;
    T value{};
    QString defaultName;
    std::vector<std::uint32_t> monitors; // sources that only mirror an output
};

struct DoneBox : Call<void> {
    using Call<void>::Call;
};

// Completes `box` as "unavailable" when there is no connection to run it on.
template <class Box> bool refusedWithoutContext(pa_context* c, Box* box) {
    if (c)
        return false;
    box->call->finish(std::unexpected(SoundServerError::Unavailable));
    dispose(box);
    return true;
}

// The end of a list query: a failure, or the collected list. False while entries still come.
template <class T> bool listEnded(pa_context* c, int eol, ListBox<T>* box) {
    if (eol == 0)
        return false;
    if (eol < 0)
        box->call->finish(std::unexpected(errorOf(c)));
    else
        box->call->finish(std::move(box->value));
    dispose(box);
    return true;
}

void onSuccess(pa_context* c, int success, void* userdata) {
    auto* box = static_cast<DoneBox*>(userdata);
    if (success)
        box->call->finish({});
    else
        box->call->finish(std::unexpected(errorOf(c)));
    dispose(box);
}

void onRecorder(pa_context* c, const pa_source_output_info* info, int eol, void* userdata) {
    auto* box = static_cast<ListBox<std::vector<SoundStream>>*>(userdata);
    if (listEnded(c, eol, box))
        return;
    if (info && std::find(box->monitors.begin(), box->monitors.end(), info->source) == box->monitors.end()) {
        box->value.push_back(
            streamOf(info->index, info->source, info->proplist, info->mute != 0, info->corked != 0));
    }
}

void onSinkInfo(pa_context* c, const pa_sink_info* info, int eol, void* userdata) {
    auto* box = static_cast<ListBox<SoundSinks>*>(userdata);
    if (eol < 0) {
        box->call->finish(std::unexpected(errorOf(c)));
        detail_PulseSoundServer::dispose(box);
    } else if (eol > 0) {
        if (const SoundSink* sink = box->value.find(box->defaultName))
            box->value.defaultSink = sink->index;
        box->call->finish(std::move(box->value));
        detail_PulseSoundServer::dispose(box);
    } else if (info) {
        box->value.sinks.push_back(SoundSink{info->index, QString::fromUtf8(info->name), info->mute != 0,
                                             info->state == PA_SINK_RUNNING, transportOf(info->proplist)});
    }
}

void contextStateChanged(pa_context*, void* userdata) {
    static_cast<PulseSoundServer*>(userdata)->onContextState();
}

void subscribed(pa_context*, pa_subscription_event_type_t type, std::uint32_t, void* userdata) {
    static_cast<PulseSoundServer*>(userdata)->onServerEvent(type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK);
}

// Issues `op`; a refused issue completes the call at once.
template <class Box> void issued(pa_operation* op, pa_context* c, Box* box) {
    if (op) {
        if (box->live)
            box->live->insert(box);
        pa_operation_unref(op);
        return;
    }
    box->call->finish(std::unexpected(errorOf(c)));
    dispose(box);
}

} // namespace detail_PulseSoundServer

std::shared_ptr<PulseSoundServer> PulseSoundServer::create() {
    return std::shared_ptr<PulseSoundServer>(new PulseSoundServer);
}

PulseSoundServer::PulseSoundServer() {
    loop_ = pa_threaded_mainloop_new();
    if (loop_ && pa_threaded_mainloop_start(loop_) < 0) {
        pa_threaded_mainloop_free(loop_);
        loop_ = nullptr;
    }
}

PulseSoundServer::~PulseSoundServer() {
    if (!loop_)
        return;
    pa_threaded_mainloop_lock(loop_);
    dropContextLocked();
    pa_threaded_mainloop_unlock(loop_);
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
}

qint64 PulseSoundServer::ownProcessId() const {
    return static_cast<qint64>(::getpid());
}

void PulseSoundServer::dropContextLocked() {
    if (!context_)
        return;
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_set_subscribe_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    context_ = nullptr;
    auto jobs = std::exchange(pending_, {});
    for (ContextJob& job : jobs)
        job(nullptr);
    // What the ended connection cancelled never gets an answer: complete and free it here.
    for (detail_PulseSoundServer::Pending* p : std::exchange(live_, {})) {
        p->live = nullptr;
        p->abandon();
        delete p;
    }
}

void PulseSoundServer::connectLocked() {
    pa_proplist* props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "ZelvanVoice");
    context_ = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(loop_), "ZelvanVoice", props);
    pa_proplist_free(props);
    if (!context_)
        return;
    pa_context_set_state_callback(context_, &detail_PulseSoundServer::contextStateChanged, this);
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        dropContextLocked();
}

void PulseSoundServer::onContextState() {
    // Loop thread, lock held.
    if (!context_)
        return;
    switch (pa_context_get_state(context_)) {
    case PA_CONTEXT_READY: {
        pa_context_set_subscribe_callback(context_, &detail_PulseSoundServer::subscribed, this);
        if (pa_operation* op = pa_context_subscribe(context_,
                                                    pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SINK |
                                                                           PA_SUBSCRIPTION_MASK_SINK_INPUT |
                                                                           PA_SUBSCRIPTION_MASK_SERVER),
                                                    nullptr, nullptr))
            pa_operation_unref(op);
        auto jobs = std::exchange(pending_, {});
        for (ContextJob& job : jobs)
            job(context_);
        break;
    }
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        dropContextLocked();
        break;
    default:
        break;
    }
}

void PulseSoundServer::onServerEvent(int facility) {
    Watch what;
    if (facility == PA_SUBSCRIPTION_EVENT_SINK || facility == PA_SUBSCRIPTION_EVENT_SERVER)
        what = Watch::Sinks;
    else if (facility == PA_SUBSCRIPTION_EVENT_SINK_INPUT)
        what = Watch::PlayingStreams;
    else
        return;
    if (!isWatched(what))
        return;
    MainQueue::instance().post([weak = std::weak_ptr<SoundServer>(weak_from_this()), what] {
        auto self = std::static_pointer_cast<PulseSoundServer>(weak.lock());
        // Unwatched by now: nobody waits for it any more.
        if (self && self->isWatched(what))
            Q_EMIT self->changed(what);
    });
}

void PulseSoundServer::run(ContextJob job) {
    if (!loop_)
        return job(nullptr);
    pa_threaded_mainloop_lock(loop_);
    if (!context_)
        connectLocked();
    if (!context_) {
        job(nullptr);
        pa_threaded_mainloop_unlock(loop_);
        return;
    }
    if (pa_context_get_state(context_) == PA_CONTEXT_READY)
        job(context_);
    else
        pending_.push_back(std::move(job));
    pa_threaded_mainloop_unlock(loop_);
}

void PulseSoundServer::sinks(Executor& on, Answer<SoundSinks> done) {
    using Box = detail_PulseSoundServer::ListBox<SoundSinks>;
    auto* box = new Box(&live_, SoundCall<SoundSinks>::start(on, std::move(done)));
    run([box](pa_context* c) {
        if (detail_PulseSoundServer::refusedWithoutContext(c, box))
            return;
        auto onServer = [](pa_context* c, const pa_server_info* info, void* userdata) {
            auto* box = static_cast<Box*>(userdata);
            if (info && info->default_sink_name)
                box->defaultName = QString::fromUtf8(info->default_sink_name);
            detail_PulseSoundServer::issued(
                pa_context_get_sink_info_list(c, &detail_PulseSoundServer::onSinkInfo, box), c, box);
        };
        detail_PulseSoundServer::issued(pa_context_get_server_info(c, onServer, box), c, box);
    });
}

void PulseSoundServer::setSinkMute(std::uint32_t sink, bool muted, Executor& on, Done done) {
    auto* box = new detail_PulseSoundServer::DoneBox(&live_, SoundCall<void>::start(on, std::move(done)));
    run([box, sink, muted](pa_context* c) {
        if (detail_PulseSoundServer::refusedWithoutContext(c, box))
            return;
        detail_PulseSoundServer::issued(
            pa_context_set_sink_mute_by_index(c, sink, muted, &detail_PulseSoundServer::onSuccess, box), c,
            box);
    });
}

void PulseSoundServer::setSinkVolume(std::uint32_t sink, double volume, Executor& on, Done done) {
    struct VolumeBox : detail_PulseSoundServer::Call<void> {
        VolumeBox(std::set<detail_PulseSoundServer::Pending*>* l, std::shared_ptr<SoundCall<void>> c,
                  double v)
            : Call(l, std::move(c)), volume(v) {}
        double volume;
        bool found = false;
    };
    auto* box = new VolumeBox(&live_, SoundCall<void>::start(on, std::move(done)), volume);
    run([box, sink](pa_context* c) {
        if (detail_PulseSoundServer::refusedWithoutContext(c, box))
            return;
        // The channel count comes from the sink itself; every channel gets the same level.
        auto onSink = [](pa_context* c, const pa_sink_info* info, int eol, void* userdata) {
            auto* box = static_cast<VolumeBox*>(userdata);
            if (eol == 0 && info && !box->found) {
                box->found = true;
                pa_cvolume cv;
                pa_cvolume_set(&cv, info->volume.channels,
                               pa_volume_t(std::lround(box->volume * double(PA_VOLUME_NORM))));
                auto* done = new detail_PulseSoundServer::DoneBox(box->live, box->call);
                detail_PulseSoundServer::issued(
                    pa_context_set_sink_volume_by_index(c, info->index, &cv,
                                                        &detail_PulseSoundServer::onSuccess, done),
                    c, done);
                return;
            }
            if (eol == 0)
                return;
            if (!box->found)
                box->call->finish(std::unexpected(eol < 0 ? detail_PulseSoundServer::errorOf(c)
                                                          : SoundServerError::NoSuchEntity));
            detail_PulseSoundServer::dispose(box);
        };
        detail_PulseSoundServer::issued(pa_context_get_sink_info_by_index(c, sink, onSink, box), c, box);
    });
}

void PulseSoundServer::sources(Executor& on, Answer<std::vector<SoundSource>> done) {
    using Box = detail_PulseSoundServer::ListBox<std::vector<SoundSource>>;
    auto* box = new Box(&live_, SoundCall<std::vector<SoundSource>>::start(on, std::move(done)));
    run([box](pa_context* c) {
        if (detail_PulseSoundServer::refusedWithoutContext(c, box))
            return;
        auto onSource = [](pa_context* c, const pa_source_info* info, int eol, void* userdata) {
            auto* box = static_cast<Box*>(userdata);
            if (detail_PulseSoundServer::listEnded(c, eol, box))
                return;
            if (info && info->monitor_of_sink == PA_INVALID_INDEX) {
                box->value.push_back(SoundSource{info->index, QString::fromUtf8(info->name),
                                                 info->state == PA_SOURCE_RUNNING});
            }
        };
        detail_PulseSoundServer::issued(pa_context_get_source_info_list(c, onSource, box), c, box);
    });
}

void PulseSoundServer::playingStreams(Executor& on, Answer<std::vector<SoundStream>> done) {
    using Box = detail_PulseSoundServer::ListBox<std::vector<SoundStream>>;
    auto* box = new Box(&live_, SoundCall<std::vector<SoundStream>>::start(on, std::move(done)));
    run([box](pa_context* c) {
        if (detail_PulseSoundServer::refusedWithoutContext(c, box))
            return;
        auto onInput = [](pa_context* c, const pa_sink_input_info* info, int eol, void* userdata) {
            auto* box = static_cast<Box*>(userdata);
            if (detail_PulseSoundServer::listEnded(c, eol, box))
                return;
            if (info) {
                box->value.push_back(detail_PulseSoundServer::streamOf(
                    info->index, info->sink, info->proplist, info->mute != 0, info->corked != 0));
            }
        };
        detail_PulseSoundServer::issued(pa_context_get_sink_input_info_list(c, onInput, box), c, box);
    });
}

void PulseSoundServer::setStreamMute(std::uint32_t stream, bool muted, Executor& on, Done done) {
    auto* box = new detail_PulseSoundServer::DoneBox(&live_, SoundCall<void>::start(on, std::move(done)));
    run([box, stream, muted](pa_context* c) {
        if (detail_PulseSoundServer::refusedWithoutContext(c, box))
            return;
        detail_PulseSoundServer::issued(
            pa_context_set_sink_input_mute(c, stream, muted, &detail_PulseSoundServer::onSuccess, box), c,
            box);
    });
}

void PulseSoundServer::recordingStreams(Executor& on, Answer<std::vector<SoundStream>> done) {
    using Box = detail_PulseSoundServer::ListBox<std::vector<SoundStream>>;
    auto* box = new Box(&live_, SoundCall<std::vector<SoundStream>>::start(on, std::move(done)));
    run([box](pa_context* c) {
        if (detail_PulseSoundServer::refusedWithoutContext(c, box))
            return;
        // First the monitors (sources mirroring an output), whose recorders hold no microphone.
        auto onSource = [](pa_context* c, const pa_source_info* info, int eol, void* userdata) {
            auto* box = static_cast<Box*>(userdata);
            if (eol < 0) {
                box->call->finish(std::unexpected(detail_PulseSoundServer::errorOf(c)));
                detail_PulseSoundServer::dispose(box);
            } else if (eol > 0) {
                detail_PulseSoundServer::issued(
                    pa_context_get_source_output_info_list(c, &detail_PulseSoundServer::onRecorder, box), c,
                    box);
            } else if (info && info->monitor_of_sink != PA_INVALID_INDEX) {
                box->monitors.push_back(info->index);
            }
        };
        detail_PulseSoundServer::issued(pa_context_get_source_info_list(c, onSource, box), c, box);
    });
}

bool PulseSoundServer::isWatched(Watch what) const {
    std::lock_guard lock(watchMutex_);
    return std::ranges::any_of(watchers_, [what](const auto& entry) { return entry.second == what; });
}

std::uint64_t PulseSoundServer::watch(Watch what) {
    if (!loop_)
        return 0;
    std::uint64_t id;
    {
        std::lock_guard lock(watchMutex_);
        id = nextWatch_++;
        watchers_[id] = what;
    }
    // Connect now, so that events flow before the first query.
    run([](pa_context*) {});
    return id;
}

void PulseSoundServer::unwatch(std::uint64_t id) {
    std::lock_guard lock(watchMutex_);
    watchers_.erase(id);
}

} // namespace zv
