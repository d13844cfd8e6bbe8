#include "platform/audiofile/sim/SimAudioFiles.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zv::sim {

namespace detail_SimAudioFiles {

// Header: magic, sample rate, channels, length in frames (-1 until the writer is released).
constexpr qint64 kHeaderBytes = 8 + 4 + 4 + 8;

AudioFileError sysError(int err, const char* what) {
    return AudioFileError{
        -err, QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(err)))};
}

} // namespace detail_SimAudioFiles

class SimAudioFileWriter final : public AudioFileWriter {
public:
    SimAudioFileWriter(SimAudioFiles& owner, int fd, AudioFileSettings settings)
        : owner_(owner), fd_(fd), settings_(settings) {}

    ~SimAudioFileWriter() override {
        // Finalise: the length goes into the header, as a container's index is written at the end.
        const std::int64_t length = frames_;
        (void)::pwrite(fd_, &length, sizeof length, 16);
        ::close(fd_);
        std::lock_guard lock(owner_.mutex_);
        --owner_.openWriters_;
    }

    AudioFileFormat processingFormat() const override {
        return {double(settings_.sampleRate), settings_.channels};
    }

    std::expected<void, AudioFileError> write(const float* samples, std::int64_t frames) override {
        {
            std::lock_guard lock(owner_.mutex_);
            if (owner_.writeLimit_ && frames_ + frames > owner_.writeLimit_->first)
                return std::unexpected(owner_.writeLimit_->second);
        }
        const auto bytes = static_cast<std::size_t>(frames * settings_.channels) * sizeof(float);
        if (::write(fd_, samples, bytes) != static_cast<ssize_t>(bytes))
            return std::unexpected(detail_SimAudioFiles::sysError(errno ? errno : EIO, "write"));
        frames_ += frames;
        return {};
    }

private:
    SimAudioFiles& owner_;
    int fd_;
    AudioFileSettings settings_;
    std::int64_t frames_ = 0;
};

class SimAudioFileReader final : public AudioFileReader {
public:
    SimAudioFileReader(SimAudioFiles& owner, QByteArray data, AudioFileFormat format, std::int64_t length)
        : owner_(owner), data_(std::move(data)), format_(format), length_(length) {}

    AudioFileFormat processingFormat() const override { return format_; }
    std::int64_t length() const override { return length_; }
    std::int64_t position() const override { return position_; }

    std::expected<std::int64_t, AudioFileError> read(float* samples, std::int64_t maxFrames) override {
        {
            std::lock_guard lock(owner_.mutex_);
            if (owner_.readLimit_ && position_ >= owner_.readLimit_->first)
                return std::unexpected(owner_.readLimit_->second);
            if (owner_.readLimit_)
                maxFrames = std::min(maxFrames, owner_.readLimit_->first - position_);
        }
        const std::int64_t n = std::clamp<std::int64_t>(std::min(maxFrames, length_ - position_), 0, length_);
        const auto offset = static_cast<std::size_t>(detail_SimAudioFiles::kHeaderBytes) +
                            static_cast<std::size_t>(position_ * format_.channels) * sizeof(float);
        std::memcpy(samples, data_.constData() + offset,
                    static_cast<std::size_t>(n * format_.channels) * sizeof(float));
        position_ += n;
        return n;
    }

    std::expected<void, AudioFileError> seek(std::int64_t frame) override {
        position_ = std::clamp<std::int64_t>(frame, 0, length_);
        return {};
    }

private:
    SimAudioFiles& owner_;
    QByteArray data_;
    AudioFileFormat format_;
    std::int64_t length_;
    std::int64_t position_ = 0;
};

std::expected<std::unique_ptr<AudioFileWriter>, AudioFileError>
SimAudioFiles::createForWriting(const QString& path, const AudioFileSettings& settings) {
    {
        std::lock_guard lock(mutex_);
        if (openFailure_)
            return std::unexpected(*openFailure_);
    }
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return std::unexpected(detail_SimAudioFiles::sysError(errno, "open"));
    ::fchmod(fd, 0600);
    const std::int32_t rate = settings.sampleRate;
    const std::int32_t channels = settings.channels;
    const std::int64_t unknownLength = -1;
    QByteArray header(kMagic, sizeof kMagic);
    header.append(reinterpret_cast<const char*>(&rate), 4);
    header.append(reinterpret_cast<const char*>(&channels), 4);
    header.append(reinterpret_cast<const char*>(&unknownLength), 8);
    if (::write(fd, header.constData(), static_cast<std::size_t>(header.size())) != header.size()) {
        const int err = errno ? errno : EIO;
        ::close(fd);
        return std::unexpected(detail_SimAudioFiles::sysError(err, "write"));
    }
    std::lock_guard lock(mutex_);
    created_[path] = settings;
    ++openWriters_;
    return std::make_unique<SimAudioFileWriter>(*this, fd, settings);
}

std::expected<std::unique_ptr<AudioFileReader>, AudioFileError>
SimAudioFiles::openForReading(const QString& path) {
    {
        std::lock_guard lock(mutex_);
        ++readersOpened_[path];
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::unexpected(detail_SimAudioFiles::sysError(ENOENT, "open"));
    const QByteArray data = file.readAll();
    if (data.size() < detail_SimAudioFiles::kHeaderBytes ||
        std::memcmp(data.constData(), kMagic, sizeof kMagic) != 0)
        return std::unexpected(AudioFileError{-EINVAL, QStringLiteral("not an audio file")});
    std::int32_t rate = 0;
    std::int32_t channels = 0;
    std::int64_t length = 0;
    std::memcpy(&rate, data.constData() + 8, 4);
    std::memcpy(&channels, data.constData() + 12, 4);
    std::memcpy(&length, data.constData() + 16, 8);
    if (length < 0 || channels <= 0)
        return std::unexpected(AudioFileError{-EINVAL, QStringLiteral("file not finalised")});
    const qint64 stored =
        (data.size() - detail_SimAudioFiles::kHeaderBytes) / qint64(sizeof(float) * channels);
    return std::make_unique<SimAudioFileReader>(*this, data, AudioFileFormat{double(rate), channels},
                                                std::min<std::int64_t>(length, stored));
}

void SimAudioFiles::setOpenFailure(std::optional<AudioFileError> error) {
    std::lock_guard lock(mutex_);
    openFailure_ = std::move(error);
}

void SimAudioFiles::setWriteLimit(std::int64_t frames, AudioFileError error) {
    std::lock_guard lock(mutex_);
    writeLimit_ = std::pair{frames, std::move(error)};
}

void SimAudioFiles::setReadLimit(std::int64_t frames, AudioFileError error) {
    std::lock_guard lock(mutex_);
    readLimit_ = std::pair{frames, std::move(error)};
}

int SimAudioFiles::openWriters() const {
    std::lock_guard lock(mutex_);
    return openWriters_;
}

int SimAudioFiles::readersOpened(const QString& path) const {
    std::lock_guard lock(mutex_);
    auto it = readersOpened_.find(path);
    return it == readersOpened_.end() ? 0 : it->second;
}

std::optional<AudioFileSettings> SimAudioFiles::settingsOf(const QString& path) const {
    std::lock_guard lock(mutex_);
    auto it = created_.find(path);
    if (it == created_.end())
        return std::nullopt;
    return it->second;
}

} // namespace zv::sim
