#include "platform/audiofile/ffmpeg/FfmpegAudioFiles.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace zv {

namespace detail_FfmpegAudioFiles {

AudioFileError avError(int code, const char* what) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return AudioFileError{code, QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromUtf8(text))};
}

AudioFileError errnoError(int err, const char* what) {
    return avError(AVERROR(err), what);
}

// Creates (or truncates) the file owner-only before FFmpeg opens it, which would otherwise create
// it with the umask's permissions.
std::expected<void, AudioFileError> createPrivateFile(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return std::unexpected(errnoError(errno, "open"));
    const int chmodResult = ::fchmod(fd, 0600);
    const int chmodErr = errno;
    ::close(fd);
    if (chmodResult != 0)
        return std::unexpected(errnoError(chmodErr, "chmod"));
    return {};
}

std::int16_t toPcm16(float v) {
    const float scaled = std::nearbyint(v * 32768.0f);
    return static_cast<std::int16_t>(std::clamp(scaled, -32768.0f, 32767.0f));
}

class Writer final : public AudioFileWriter {
public:
    ~Writer() override { finish(); }

    std::expected<void, AudioFileError> open(const QString& path, const AudioFileSettings& settings) {
        if (settings.sampleRate <= 0 || settings.channels <= 0)
            return std::unexpected(AudioFileError{AVERROR(EINVAL), QStringLiteral("invalid format")});
        channels_ = settings.channels;
        sampleRate_ = settings.sampleRate;
        const bool aac = settings.type == AudioFileType::M4aAac;
        const QByteArray native = QFile::encodeName(path);
        int rc = avformat_alloc_output_context2(&format_, nullptr, aac ? "ipod" : "wav", native.constData());
        if (rc < 0 || !format_)
            return std::unexpected(avError(rc < 0 ? rc : AVERROR(ENOMEM), "muxer"));
        // No encoder tag chunk: a WAVE keeps its plain 44-byte header.
        if (!aac)
            format_->flags |= AVFMT_FLAG_BITEXACT;
        const AVCodec* codec = avcodec_find_encoder(aac ? AV_CODEC_ID_AAC : AV_CODEC_ID_PCM_S16LE);
        if (!codec)
            return std::unexpected(avError(AVERROR_ENCODER_NOT_FOUND, "encoder"));
        codec_ = avcodec_alloc_context3(codec);
        if (!codec_)
            return std::unexpected(avError(AVERROR(ENOMEM), "encoder"));
        codec_->sample_rate = sampleRate_;
        av_channel_layout_default(&codec_->ch_layout, channels_);
        codec_->sample_fmt = aac ? AV_SAMPLE_FMT_FLTP : AV_SAMPLE_FMT_S16;
        if (aac)
            codec_->bit_rate = settings.bitRate;
        codec_->time_base = AVRational{1, sampleRate_};
        if (format_->oformat->flags & AVFMT_GLOBALHEADER)
            codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if ((rc = avcodec_open2(codec_, codec, nullptr)) < 0)
            return std::unexpected(avError(rc, "encoder"));
        frameSize_ = codec_->frame_size > 0 ? codec_->frame_size : 1024;
        stream_ = avformat_new_stream(format_, nullptr);
        if (!stream_)
            return std::unexpected(avError(AVERROR(ENOMEM), "stream"));
        stream_->time_base = codec_->time_base;
        if ((rc = avcodec_parameters_from_context(stream_->codecpar, codec_)) < 0)
            return std::unexpected(avError(rc, "stream"));
        if (auto created = createPrivateFile(native); !created)
            return std::unexpected(created.error());
        if ((rc = avio_open(&format_->pb, native.constData(), AVIO_FLAG_WRITE)) < 0)
            return std::unexpected(avError(rc, "open"));
        // The edit list that trims the encoder's priming counts in the movie's time scale; at the
        // sample rate the length reads back to the frame instead of to the millisecond.
        AVDictionary* options = nullptr;
        if (aac)
            av_dict_set_int(&options, "movie_timescale", sampleRate_, 0);
        rc = avformat_write_header(format_, &options);
        av_dict_free(&options);
        if (rc < 0)
            return std::unexpected(avError(rc, "header"));
        headerWritten_ = true;
        frame_ = av_frame_alloc();
        packet_ = av_packet_alloc();
        if (!frame_ || !packet_)
            return std::unexpected(avError(AVERROR(ENOMEM), "frame"));
        pending_.reserve(static_cast<std::size_t>(frameSize_ * channels_));
        return {};
    }

    AudioFileFormat processingFormat() const override { return {double(sampleRate_), channels_}; }

    std::expected<void, AudioFileError> write(const float* samples, std::int64_t frames) override {
        if (frames <= 0)
            return {};
        const std::size_t total = static_cast<std::size_t>(frames) * channels_;
        std::size_t offset = 0;
        const std::size_t frameSamples = static_cast<std::size_t>(frameSize_) * channels_;
        while (offset < total) {
            const std::size_t take = std::min(total - offset, frameSamples - pending_.size());
            pending_.insert(pending_.end(), samples + offset, samples + offset + take);
            offset += take;
            if (pending_.size() == frameSamples) {
                auto encoded = encode(frameSize_);
                pending_.clear();
                if (!encoded)
                    return encoded;
            }
        }
        return {};
    }

private:
    std::expected<void, AudioFileError> encode(int frames) {
        av_frame_unref(frame_);
        frame_->nb_samples = frames;
        frame_->format = codec_->sample_fmt;
        frame_->sample_rate = sampleRate_;
        av_channel_layout_copy(&frame_->ch_layout, &codec_->ch_layout);
        int rc = av_frame_get_buffer(frame_, 0);
        if (rc < 0)
            return std::unexpected(avError(rc, "frame"));
        if (codec_->sample_fmt == AV_SAMPLE_FMT_FLTP) {
            for (int c = 0; c < channels_; ++c) {
                auto* plane = reinterpret_cast<float*>(frame_->extended_data[c]);
                for (int i = 0; i < frames; ++i)
                    plane[i] = pending_[static_cast<std::size_t>(i * channels_ + c)];
            }
        } else {
            auto* out = reinterpret_cast<std::int16_t*>(frame_->data[0]);
            for (int i = 0; i < frames * channels_; ++i)
                out[i] = toPcm16(pending_[static_cast<std::size_t>(i)]);
        }
        frame_->pts = nextPts_;
        nextPts_ += frames;
        if ((rc = avcodec_send_frame(codec_, frame_)) < 0)
            return std::unexpected(avError(rc, "encode"));
        return drainPackets();
    }

    std::expected<void, AudioFileError> drainPackets() {
        for (;;) {
            int rc = avcodec_receive_packet(codec_, packet_);
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
                return {};
            if (rc < 0)
                return std::unexpected(avError(rc, "encode"));
            av_packet_rescale_ts(packet_, codec_->time_base, stream_->time_base);
            packet_->stream_index = stream_->index;
            rc = av_interleaved_write_frame(format_, packet_);
            if (rc >= 0 && format_->pb && format_->pb->error < 0)
                rc = format_->pb->error;
            if (rc < 0)
                return std::unexpected(avError(rc, "write"));
        }
    }

    void finish() {
        if (headerWritten_) {
            if (!pending_.empty())
                (void)encode(static_cast<int>(pending_.size() / channels_));
            pending_.clear();
            if (avcodec_send_frame(codec_, nullptr) >= 0)
                (void)drainPackets();
            av_write_trailer(format_);
        }
        if (format_ && format_->pb)
            avio_closep(&format_->pb);
        av_packet_free(&packet_);
        av_frame_free(&frame_);
        avcodec_free_context(&codec_);
        avformat_free_context(format_);
        format_ = nullptr;
    }

    AVFormatContext* format_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    AVStream* stream_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    std::vector<float> pending_;
    std::int64_t nextPts_ = 0;
    int frameSize_ = 1024;
    int channels_ = 1;
    int sampleRate_ = 16000;
    bool headerWritten_ = false;
};

class Reader final : public AudioFileReader {
public:
    explicit Reader(QString path) : path_(std::move(path)) {}
    ~Reader() override { close(); }

    // `knownLength`: the length found by an earlier open of the same file.
    std::expected<void, AudioFileError> open(std::int64_t knownLength = -1) {
        const QByteArray native = QFile::encodeName(path_);
        int rc = avformat_open_input(&format_, native.constData(), nullptr, nullptr);
        if (rc < 0)
            return std::unexpected(avError(rc, "open"));
        if ((rc = avformat_find_stream_info(format_, nullptr)) < 0)
            return std::unexpected(avError(rc, "probe"));
        const AVCodec* codec = nullptr;
        streamIndex_ = av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
        if (streamIndex_ < 0 || !codec)
            return std::unexpected(
                avError(streamIndex_ < 0 ? streamIndex_ : AVERROR_DECODER_NOT_FOUND, "stream"));
        AVStream* stream = format_->streams[streamIndex_];
        codec_ = avcodec_alloc_context3(codec);
        if (!codec_)
            return std::unexpected(avError(AVERROR(ENOMEM), "decoder"));
        if ((rc = avcodec_parameters_to_context(codec_, stream->codecpar)) < 0 ||
            (rc = avcodec_open2(codec_, codec, nullptr)) < 0)
            return std::unexpected(avError(rc, "decoder"));
        sampleRate_ = codec_->sample_rate;
        channels_ = codec_->ch_layout.nb_channels;
        if (sampleRate_ <= 0 || channels_ <= 0)
            return std::unexpected(avError(AVERROR_INVALIDDATA, "format"));
        if ((rc = swr_alloc_set_opts2(&resampler_, &codec_->ch_layout, AV_SAMPLE_FMT_FLT, sampleRate_,
                                      &codec_->ch_layout, codec_->sample_fmt, sampleRate_, 0, nullptr)) < 0 ||
            (rc = swr_init(resampler_)) < 0)
            return std::unexpected(avError(rc, "convert"));
        if (knownLength >= 0)
            length_ = knownLength;
        else if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
            length_ = av_rescale_q(stream->duration, stream->time_base, AVRational{1, sampleRate_});
        else if (format_->duration != AV_NOPTS_VALUE && format_->duration > 0)
            length_ =
                av_rescale_q(format_->duration, AVRational{1, AV_TIME_BASE}, AVRational{1, sampleRate_});
        else
            length_ = -1;
        packet_ = av_packet_alloc();
        frame_ = av_frame_alloc();
        if (!packet_ || !frame_)
            return std::unexpected(avError(AVERROR(ENOMEM), "frame"));
        if (length_ < 0) {
            // No length in the container: count by decoding once.
            std::vector<float> scratch(4096 * static_cast<std::size_t>(channels_));
            std::int64_t counted = 0;
            length_ = std::numeric_limits<std::int64_t>::max();
            for (;;) {
                auto got = read(scratch.data(), 4096);
                if (!got)
                    return std::unexpected(got.error());
                if (*got == 0)
                    break;
                counted += *got;
            }
            length_ = counted;
            if (auto rewound = reopen(); !rewound)
                return rewound;
        }
        return {};
    }

    AudioFileFormat processingFormat() const override { return {double(sampleRate_), channels_}; }
    std::int64_t length() const override { return length_; }
    std::int64_t position() const override { return position_; }

    std::expected<std::int64_t, AudioFileError> read(float* samples, std::int64_t maxFrames) override {
        std::int64_t done = 0;
        maxFrames = std::min(maxFrames, length_ - position_);
        while (done < maxFrames) {
            const std::int64_t available =
                static_cast<std::int64_t>(buffered_.size() - bufferedOffset_) / channels_;
            if (available > 0) {
                const std::int64_t take = std::min(available, maxFrames - done);
                const std::size_t count = static_cast<std::size_t>(take * channels_);
                std::copy_n(buffered_.begin() + static_cast<std::ptrdiff_t>(bufferedOffset_), count,
                            samples + done * channels_);
                bufferedOffset_ += count;
                done += take;
                position_ += take;
                continue;
            }
            if (ended_)
                break;
            if (auto more = decodeMore(); !more)
                return std::unexpected(more.error());
        }
        return done;
    }

    std::expected<void, AudioFileError> seek(std::int64_t frame) override {
        frame = std::clamp<std::int64_t>(frame, 0, length_);
        if (frame < position_) {
            if (auto rewound = reopen(); !rewound)
                return rewound;
        }
        // AAC frames depend on their neighbours: decode forward and drop what lies before the
        // target, which lands on the exact frame.
        std::vector<float> scratch(4096 * static_cast<std::size_t>(channels_));
        while (position_ < frame) {
            auto got = read(scratch.data(), std::min<std::int64_t>(4096, frame - position_));
            if (!got)
                return std::unexpected(got.error());
            if (*got == 0)
                break;
        }
        return {};
    }

private:
    std::expected<void, AudioFileError> reopen() {
        const std::int64_t length = length_;
        close();
        return open(length);
    }

    void close() {
        av_packet_free(&packet_);
        av_frame_free(&frame_);
        swr_free(&resampler_);
        avcodec_free_context(&codec_);
        avformat_close_input(&format_);
        buffered_.clear();
        bufferedOffset_ = 0;
        position_ = 0;
        ended_ = false;
        flushing_ = false;
    }

    std::expected<void, AudioFileError> decodeMore() {
        buffered_.clear();
        bufferedOffset_ = 0;
        for (;;) {
            int rc = avcodec_receive_frame(codec_, frame_);
            if (rc == 0) {
                const int frames = frame_->nb_samples;
                buffered_.resize(static_cast<std::size_t>(frames * channels_));
                auto* out = reinterpret_cast<std::uint8_t*>(buffered_.data());
                const int converted =
                    swr_convert(resampler_, &out, frames,
                                const_cast<const std::uint8_t**>(frame_->extended_data), frames);
                av_frame_unref(frame_);
                if (converted < 0)
                    return std::unexpected(avError(converted, "convert"));
                buffered_.resize(static_cast<std::size_t>(converted * channels_));
                if (converted > 0)
                    return {};
                continue;
            }
            if (rc == AVERROR_EOF) {
                ended_ = true;
                return {};
            }
            if (rc != AVERROR(EAGAIN))
                return std::unexpected(avError(rc, "decode"));
            if (flushing_) {
                ended_ = true;
                return {};
            }
            rc = av_read_frame(format_, packet_);
            if (rc == AVERROR_EOF) {
                flushing_ = true;
                avcodec_send_packet(codec_, nullptr);
                continue;
            }
            if (rc < 0)
                return std::unexpected(avError(rc, "read"));
            if (packet_->stream_index == streamIndex_)
                rc = avcodec_send_packet(codec_, packet_);
            av_packet_unref(packet_);
            if (rc < 0 && rc != AVERROR(EAGAIN) && rc != AVERROR_INVALIDDATA)
                return std::unexpected(avError(rc, "decode"));
        }
    }

    QString path_;
    AVFormatContext* format_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    SwrContext* resampler_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    int streamIndex_ = -1;
    int sampleRate_ = 0;
    int channels_ = 0;
    std::int64_t length_ = 0;
    std::int64_t position_ = 0;
    std::vector<float> buffered_;
    std::size_t bufferedOffset_ = 0;
    bool ended_ = false;
    bool flushing_ = false;
};

} // namespace detail_FfmpegAudioFiles

std::expected<std::unique_ptr<AudioFileWriter>, AudioFileError>
FfmpegAudioFiles::createForWriting(const QString& path, const AudioFileSettings& settings) {
    auto writer = std::make_unique<detail_FfmpegAudioFiles::Writer>();
    if (auto opened = writer->open(path, settings); !opened)
        return std::unexpected(opened.error());
    return writer;
}

std::expected<std::unique_ptr<AudioFileReader>, AudioFileError>
FfmpegAudioFiles::openForReading(const QString& path) {
    auto reader = std::make_unique<detail_FfmpegAudioFiles::Reader>(path);
    if (auto opened = reader->open(); !opened)
        return std::unexpected(opened.error());
    return reader;
}

} // namespace zv
