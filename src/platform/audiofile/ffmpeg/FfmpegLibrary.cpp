#include "platform/audiofile/ffmpeg/FfmpegLibrary.h"

#include <QByteArray>
#include <QLoggingCategory>

#include <dlfcn.h>

#include <cstdarg>
#include <mutex>
#include <vector>

namespace zv::ffmpeg {

Q_LOGGING_CATEGORY(lcAudioFiles, "at.qelto.zelvan.zodi.AudioFiles")

namespace detail_FfmpegLibrary {

decltype(&::av_log_format_line2) gFormatLine = nullptr;

// FFmpeg's log callback: runs on whichever thread the libraries log from, and may get one line in
// several pieces; each thread collects its pieces until the line is whole.
void logLine(void* context, int level, const char* format, va_list arguments) {
    if (level > AV_LOG_WARNING || !gFormatLine)
        return;
    thread_local QByteArray pending;
    thread_local int printPrefix = 1;
    char line[1024];
    va_list copy;
    va_copy(copy, arguments);
    gFormatLine(context, level, format, copy, line, int(sizeof line), &printPrefix);
    va_end(copy);
    pending += line;
    if (!pending.endsWith('\n'))
        return;
    pending.chop(1);
    if (!pending.trimmed().isEmpty())
        qCWarning(lcAudioFiles).noquote() << QString::fromUtf8(pending);
    pending.clear();
}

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
    if (opened.complete) {
        gFormatLine = opened.functions.av_log_format_line2;
        opened.functions.av_log_set_callback(logLine);
    }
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
