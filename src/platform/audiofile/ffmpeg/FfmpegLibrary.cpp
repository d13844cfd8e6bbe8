#include "platform/audiofile/ffmpeg/FfmpegLibrary.h"

#include <dlfcn.h>

#include <mutex>
#include <vector>

namespace zv::ffmpeg {

namespace detail_FfmpegLibrary {

struct Opened {
    Library functions;
    QString error;
    bool complete = false;
};

// The major versions the program was built against: another one has another interface.
Opened open() {
    Opened opened;
    const char* names[] = {"libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR),
                           "libswresample.so." AV_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR),
                           "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
                           "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR)};
    std::vector<void*> handles;
    for (const char* name : names) {
        // The handles stay open for the rest of the run.
        void* handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            opened.error = QString::fromLocal8Bit(dlerror());
            return opened;
        }
        handles.push_back(handle);
    }
    auto find = [&](const char* symbol) -> void* {
        for (void* handle : handles)
            if (void* address = dlsym(handle, symbol))
                return address;
        if (opened.error.isEmpty())
            opened.error = QStringLiteral("%1 fehlt").arg(QLatin1String(symbol));
        return nullptr;
    };
#define ZV_FFMPEG_RESOLVE(name) opened.functions.name = reinterpret_cast<decltype(&::name)>(find(#name));
    ZV_FFMPEG_FUNCTIONS(ZV_FFMPEG_RESOLVE)
#undef ZV_FFMPEG_RESOLVE
    opened.complete = opened.error.isEmpty();
    return opened;
}

} // namespace detail_FfmpegLibrary

const Library* library(QString* why) {
    static std::once_flag once;
    static detail_FfmpegLibrary::Opened opened;
    std::call_once(once, [] { opened = detail_FfmpegLibrary::open(); });
    if (!opened.complete) {
        if (why)
            *why = opened.error;
        return nullptr;
    }
    return &opened.functions;
}

} // namespace zv::ffmpeg
