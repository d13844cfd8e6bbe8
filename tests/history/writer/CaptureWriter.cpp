// Records a capture the way a dictation does, then waits to be killed with the file still open:
// writes `seconds` of a 440 Hz tone at half scale through the dictation recorder to `path` in
// blocks of 10 ms, prints the number of frames once the recorder's queue has written them all,
// and never closes the file.
//   zv-capture-writer <path> <seconds>

#include "audio/DictationRecorder.h"
#include "audio/DictationRecorderFiles.h"
#include "foundation/DispatchQueue.h"
#include "platform/audiofile/AudioFile.h"

#include <QByteArray>
#include <QString>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <sys/prctl.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 3)
        return 2;
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    const QString path = QString::fromLocal8Bit(argv[1]);
    const auto frames = std::int64_t(std::atof(argv[2]) * zv::DictationRecorder::kSampleRate);

    auto queue = zv::DispatchQueue::create(QString::fromLatin1(zv::kAudioIoQueueLabel));
    zv::DictationRecorder recorder(queue, zv::makeAudioFiles(zv::PlatformChoice::Real));
    recorder.open(path);
    constexpr std::int64_t kBlock = zv::DictationRecorder::kSampleRate / 100;
    for (std::int64_t at = 0; at < frames; at += kBlock) {
        const std::int64_t n = std::min(kBlock, frames - at);
        QByteArray block(int(n * 2), Qt::Uninitialized);
        for (std::int64_t i = 0; i < n; ++i) {
            const double t = double(at + i) / zv::DictationRecorder::kSampleRate;
            const auto sample = std::int16_t(std::lround(16384 * std::sin(2 * std::numbers::pi * 440 * t)));
            block[int(2 * i)] = char(sample & 0xff);
            block[int(2 * i + 1)] = char((sample >> 8) & 0xff);
        }
        recorder.write(block);
    }
    queue->sync([] {});
    const auto state = recorder.state();
    if (!state.opened || state.failed)
        return 1;
    std::printf("%lld\n", static_cast<long long>(state.enqueuedFrames));
    std::fflush(stdout);
    for (;;)
        ::pause();
}
