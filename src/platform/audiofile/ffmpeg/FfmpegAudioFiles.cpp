#include "platform/audiofile/ffmpeg/FfmpegAudioFiles.h"
#include "platform/audiofile/ffmpeg/FfmpegLibrary.h"

#include <QByteArrayView>
#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <limits>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zv {

namespace detail_FfmpegAudioFiles {

// Called only once the library was found: the entry points below ask first.
const ffmpeg::Library& ff() {
    return *ffmpeg::library();
}

// The error of a program whose FFmpeg libraries could not be opened.
std::optional<AudioFileError> unavailable() {
    QString why;
    if (ffmpeg::library(&why))
        return std::nullopt;
    return AudioFileError{AVERROR(ENOSYS), QStringLiteral("FFmpeg: %1").arg(why)};
}

AudioFileError avError(int code, const char* what) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    ff().av_strerror(code, text, sizeof text);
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

constexpr std::int64_t kFragmentMicroseconds = 1'000'000;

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
        int rc =
            ff().avformat_alloc_output_context2(&format_, nullptr, aac ? "ipod" : "wav", native.constData());
        if (rc < 0 || !format_)
            return std::unexpected(avError(rc < 0 ? rc : AVERROR(ENOMEM), "muxer"));
        // No encoder tag chunk: a WAVE keeps its plain 44-byte header.
        if (!aac)
            format_->flags |= AVFMT_FLAG_BITEXACT;
        const AVCodec* codec = ff().avcodec_find_encoder(aac ? AV_CODEC_ID_AAC : AV_CODEC_ID_PCM_S16LE);
        if (!codec)
            return std::unexpected(avError(AVERROR_ENCODER_NOT_FOUND, "encoder"));
        codec_ = ff().avcodec_alloc_context3(codec);
        if (!codec_)
            return std::unexpected(avError(AVERROR(ENOMEM), "encoder"));
        codec_->sample_rate = sampleRate_;
        ff().av_channel_layout_default(&codec_->ch_layout, channels_);
        codec_->sample_fmt = aac ? AV_SAMPLE_FMT_FLTP : AV_SAMPLE_FMT_S16;
        if (aac)
            codec_->bit_rate = settings.bitRate;
        codec_->time_base = AVRational{1, sampleRate_};
        if (format_->oformat->flags & AVFMT_GLOBALHEADER)
            codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if ((rc = ff().avcodec_open2(codec_, codec, nullptr)) < 0)
            return std::unexpected(avError(rc, "encoder"));
        frameSize_ = codec_->frame_size > 0 ? codec_->frame_size : 1024;
        stream_ = ff().avformat_new_stream(format_, nullptr);
        if (!stream_)
            return std::unexpected(avError(AVERROR(ENOMEM), "stream"));
        stream_->time_base = codec_->time_base;
        if ((rc = ff().avcodec_parameters_from_context(stream_->codecpar, codec_)) < 0)
            return std::unexpected(avError(rc, "stream"));
        if (auto created = createPrivateFile(native); !created)
            return std::unexpected(created.error());
        if ((rc = ff().avio_open(&format_->pb, native.constData(), AVIO_FLAG_WRITE)) < 0)
            return std::unexpected(avError(rc, "open"));
        // The edit list that trims the encoder's priming counts in the movie's time scale; at the
        // sample rate the length reads back to the frame instead of to the millisecond.
        //
        // The file is written in fragments of about a second, each with its own index and sent to
        // the file as soon as it is complete: a process that dies mid-recording leaves a file
        // that reads back up to its last fragment, where a single index written at the end would
        // leave nothing readable. The movie header waits for the first fragment so that it
        // knows the priming to trim.
        AVDictionary* options = nullptr;
        if (aac) {
            ff().av_dict_set_int(&options, "movie_timescale", sampleRate_, 0);
            ff().av_dict_set(&options, "movflags", "+delay_moov+default_base_moof", 0);
            ff().av_dict_set_int(&options, "frag_duration", kFragmentMicroseconds, 0);
            format_->flush_packets = 1;
        }
        rc = ff().avformat_write_header(format_, &options);
        ff().av_dict_free(&options);
        if (rc < 0)
            return std::unexpected(avError(rc, "header"));
        headerWritten_ = true;
        frame_ = ff().av_frame_alloc();
        packet_ = ff().av_packet_alloc();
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
        ff().av_frame_unref(frame_);
        frame_->nb_samples = frames;
        frame_->format = codec_->sample_fmt;
        frame_->sample_rate = sampleRate_;
        ff().av_channel_layout_copy(&frame_->ch_layout, &codec_->ch_layout);
        int rc = ff().av_frame_get_buffer(frame_, 0);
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
        if ((rc = ff().avcodec_send_frame(codec_, frame_)) < 0)
            return std::unexpected(avError(rc, "encode"));
        return drainPackets();
    }

    std::expected<void, AudioFileError> drainPackets() {
        for (;;) {
            int rc = ff().avcodec_receive_packet(codec_, packet_);
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
                return {};
            if (rc < 0)
                return std::unexpected(avError(rc, "encode"));
            ff().av_packet_rescale_ts(packet_, codec_->time_base, stream_->time_base);
            packet_->stream_index = stream_->index;
            rc = ff().av_interleaved_write_frame(format_, packet_);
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
            if (ff().avcodec_send_frame(codec_, nullptr) >= 0)
                (void)drainPackets();
            ff().av_write_trailer(format_);
        }
        if (format_ && format_->pb)
            ff().avio_closep(&format_->pb);
        ff().av_packet_free(&packet_);
        ff().av_frame_free(&frame_);
        ff().avcodec_free_context(&codec_);
        ff().avformat_free_context(format_);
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

// MPEG-4 boxes, read just far enough to find where a fragmented file's sound begins.
struct Box {
    QByteArrayView type;
    QByteArrayView body;
};

// The boxes in `data`, in order; stops at the first one that does not fit.
std::vector<Box> boxesIn(QByteArrayView data) {
    std::vector<Box> out;
    qsizetype at = 0;
    while (data.size() - at >= 8) {
        const auto* p = reinterpret_cast<const unsigned char*>(data.data() + at);
        std::uint64_t size = qFromBigEndian<quint32>(p);
        qsizetype header = 8;
        if (size == 1) {
            if (data.size() - at < 16)
                break;
            size = qFromBigEndian<quint64>(p + 8);
            header = 16;
        } else if (size == 0) {
            size = std::uint64_t(data.size() - at);
        }
        if (size < std::uint64_t(header) || size > std::uint64_t(data.size() - at))
            break;
        out.push_back(Box{data.sliced(at + 4, 4), data.sliced(at + header, qsizetype(size) - header)});
        at += qsizetype(size);
    }
    return out;
}

std::optional<QByteArrayView> child(QByteArrayView body, const char* type) {
    for (const Box& box : boxesIn(body))
        if (box.type == QByteArrayView(type))
            return box.body;
    return std::nullopt;
}

// What the reader needs to know of a fragmented MPEG-4 file.
struct FragmentedFile {
    // Where the sound begins, in the track's time scale.
    std::int64_t mediaTime = 0;
    std::int64_t timeScale = 0;
    // The last box runs past the end of the file: its writer stopped in the middle of it.
    bool truncated = false;
};

// libavformat applies an edit list only to the samples indexed in the movie header; a fragmented
// file indexes them in its fragments, so its priming would be played. Finds the start of the
// first edit of the first sound track when the file is fragmented, and whether the file ends
// inside a box.
std::optional<FragmentedFile> fragmentedFile(const QString& path) {
    constexpr qint64 kLargestHeader = 16 << 20;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const qint64 fileSize = file.size();
    QByteArray moov;
    bool truncated = false;
    for (qint64 at = 0; at + 8 <= fileSize;) {
        file.seek(at);
        const QByteArray head = file.read(16);
        if (head.size() < 8)
            return std::nullopt;
        const auto* p = reinterpret_cast<const unsigned char*>(head.constData());
        std::uint64_t size = qFromBigEndian<quint32>(p);
        qint64 header = 8;
        if (size == 1 && head.size() == 16) {
            size = qFromBigEndian<quint64>(p + 8);
            header = 16;
        } else if (size == 0) {
            size = std::uint64_t(fileSize - at);
        }
        if (size < std::uint64_t(header))
            return std::nullopt;
        if (at == 0 && head.mid(4, 4) != "ftyp")
            return std::nullopt;
        if (size > std::uint64_t(fileSize - at)) {
            truncated = true;
            break;
        }
        if (head.mid(4, 4) == "moov" && moov.isEmpty()) {
            if (size > std::uint64_t(kLargestHeader))
                return std::nullopt;
            file.seek(at + header);
            moov = file.read(qint64(size) - header);
        }
        at += qint64(size);
    }
    if (moov.isEmpty() || !child(moov, "mvex"))
        return std::nullopt;
    for (const Box& trak : boxesIn(moov)) {
        if (trak.type != QByteArrayView("trak"))
            continue;
        const auto mdia = child(trak.body, "mdia");
        const auto hdlr = mdia ? child(*mdia, "hdlr") : std::nullopt;
        if (!hdlr || hdlr->size() < 12 || hdlr->sliced(8, 4) != QByteArrayView("soun"))
            continue;
        FragmentedFile start;
        start.truncated = truncated;
        const auto mdhd = child(*mdia, "mdhd");
        if (!mdhd || mdhd->size() < 4)
            return std::nullopt;
        const auto* m = reinterpret_cast<const unsigned char*>(mdhd->data());
        const qsizetype scaleAt = m[0] == 1 ? 20 : 12;
        if (mdhd->size() < scaleAt + 4)
            return std::nullopt;
        start.timeScale = qFromBigEndian<quint32>(m + scaleAt);
        const auto edts = child(trak.body, "edts");
        const auto elst = edts ? child(*edts, "elst") : std::nullopt;
        if (elst && elst->size() >= 8) {
            const auto* e = reinterpret_cast<const unsigned char*>(elst->data());
            const bool wide = e[0] == 1;
            const qsizetype entrySize = wide ? 20 : 12;
            const quint32 count = qFromBigEndian<quint32>(e + 4);
            for (quint32 i = 0; i < count && 8 + qsizetype(i + 1) * entrySize <= elst->size(); ++i) {
                const unsigned char* entry = e + 8 + qsizetype(i) * entrySize;
                const std::int64_t mediaTime =
                    wide ? qFromBigEndian<qint64>(entry + 8) : qFromBigEndian<qint32>(entry + 4);
                if (mediaTime >= 0) { // -1: an empty edit before the sound
                    start.mediaTime = mediaTime;
                    break;
                }
            }
        }
        if (start.timeScale <= 0 || start.timeScale > std::numeric_limits<int>::max())
            return std::nullopt;
        return start;
    }
    return std::nullopt;
}

class Reader final : public AudioFileReader {
public:
    explicit Reader(QString path) : path_(std::move(path)) {}
    ~Reader() override { close(); }

    // `knownLength`: the length found by an earlier open of the same file.
    std::expected<void, AudioFileError> open(std::int64_t knownLength = -1) {
        const QByteArray native = QFile::encodeName(path_);
        // A fragmented file's priming is dropped here rather than by libavformat, which would
        // leave it in; told to ignore the edit list it cannot drop it twice either.
        const auto fragmented = fragmentedFile(path_);
        AVDictionary* options = nullptr;
        if (fragmented)
            ff().av_dict_set_int(&options, "ignore_editlist", 1, 0);
        int rc = ff().avformat_open_input(&format_, native.constData(), nullptr, &options);
        ff().av_dict_free(&options);
        if (rc < 0)
            return std::unexpected(avError(rc, "open"));
        if ((rc = ff().avformat_find_stream_info(format_, nullptr)) < 0)
            return std::unexpected(avError(rc, "probe"));
        const AVCodec* codec = nullptr;
        streamIndex_ = ff().av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
        if (streamIndex_ < 0 || !codec)
            return std::unexpected(
                avError(streamIndex_ < 0 ? streamIndex_ : AVERROR_DECODER_NOT_FOUND, "stream"));
        AVStream* stream = format_->streams[streamIndex_];
        codec_ = ff().avcodec_alloc_context3(codec);
        if (!codec_)
            return std::unexpected(avError(AVERROR(ENOMEM), "decoder"));
        if ((rc = ff().avcodec_parameters_to_context(codec_, stream->codecpar)) < 0 ||
            (rc = ff().avcodec_open2(codec_, codec, nullptr)) < 0)
            return std::unexpected(avError(rc, "decoder"));
        sampleRate_ = codec_->sample_rate;
        channels_ = codec_->ch_layout.nb_channels;
        if (sampleRate_ <= 0 || channels_ <= 0)
            return std::unexpected(avError(AVERROR_INVALIDDATA, "format"));
        if ((rc = ff().swr_alloc_set_opts2(&resampler_, &codec_->ch_layout, AV_SAMPLE_FMT_FLT, sampleRate_,
                                           &codec_->ch_layout, codec_->sample_fmt, sampleRate_, 0, nullptr)) <
                0 ||
            (rc = ff().swr_init(resampler_)) < 0)
            return std::unexpected(avError(rc, "convert"));
        priming_ = fragmented
                       ? ff().av_rescale_q(fragmented->mediaTime, AVRational{1, int(fragmented->timeScale)},
                                           AVRational{1, sampleRate_})
                       : 0;
        primingLeft_ = priming_;
        if (knownLength >= 0)
            length_ = knownLength;
        else if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
            length_ = std::max<std::int64_t>(
                ff().av_rescale_q(stream->duration, stream->time_base, AVRational{1, sampleRate_}) - priming_,
                0);
        else if (format_->duration != AV_NOPTS_VALUE && format_->duration > 0)
            length_ =
                ff().av_rescale_q(format_->duration, AVRational{1, AV_TIME_BASE}, AVRational{1, sampleRate_});
        else
            length_ = -1;
        packet_ = ff().av_packet_alloc();
        frame_ = ff().av_frame_alloc();
        if (!packet_ || !frame_)
            return std::unexpected(avError(AVERROR(ENOMEM), "frame"));
        if (knownLength < 0 && length_ >= 0 && fragmented && fragmented->truncated) {
            // The index of the last fragment promises more than reached the file: the sound ends
            // where the first packet cut short begins.
            for (;;) {
                rc = ff().av_read_frame(format_, packet_);
                if (rc < 0)
                    break;
                const bool cut = packet_->stream_index == streamIndex_ &&
                                 (packet_->flags & AV_PKT_FLAG_CORRUPT) && packet_->pts != AV_NOPTS_VALUE;
                const std::int64_t start =
                    cut ? ff().av_rescale_q(packet_->pts, stream->time_base, AVRational{1, sampleRate_}) : 0;
                ff().av_packet_unref(packet_);
                if (cut) {
                    length_ = std::clamp<std::int64_t>(start - priming_, 0, length_);
                    break;
                }
            }
            return reopen();
        }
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
        ff().av_packet_free(&packet_);
        ff().av_frame_free(&frame_);
        ff().swr_free(&resampler_);
        ff().avcodec_free_context(&codec_);
        ff().avformat_close_input(&format_);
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
            int rc = ff().avcodec_receive_frame(codec_, frame_);
            if (rc == 0) {
                const int frames = frame_->nb_samples;
                buffered_.resize(static_cast<std::size_t>(frames * channels_));
                auto* out = reinterpret_cast<std::uint8_t*>(buffered_.data());
                const int converted =
                    ff().swr_convert(resampler_, &out, frames,
                                     const_cast<const std::uint8_t**>(frame_->extended_data), frames);
                ff().av_frame_unref(frame_);
                if (converted < 0)
                    return std::unexpected(avError(converted, "convert"));
                buffered_.resize(static_cast<std::size_t>(converted * channels_));
                const std::int64_t skipped = std::min<std::int64_t>(primingLeft_, converted);
                primingLeft_ -= skipped;
                bufferedOffset_ = static_cast<std::size_t>(skipped * channels_);
                if (converted > skipped)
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
            rc = ff().av_read_frame(format_, packet_);
            if (rc == AVERROR_EOF) {
                flushing_ = true;
                ff().avcodec_send_packet(codec_, nullptr);
                continue;
            }
            if (rc < 0)
                return std::unexpected(avError(rc, "read"));
            if (packet_->stream_index == streamIndex_)
                rc = ff().avcodec_send_packet(codec_, packet_);
            ff().av_packet_unref(packet_);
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
    std::int64_t priming_ = 0;     // frames at the start that are not part of the sound
    std::int64_t primingLeft_ = 0; // of those, still to be dropped

    std::vector<float> buffered_;
    std::size_t bufferedOffset_ = 0;
    bool ended_ = false;
    bool flushing_ = false;
};

} // namespace detail_FfmpegAudioFiles

std::expected<std::unique_ptr<AudioFileWriter>, AudioFileError>
FfmpegAudioFiles::createForWriting(const QString& path, const AudioFileSettings& settings) {
    if (auto missing = detail_FfmpegAudioFiles::unavailable())
        return std::unexpected(*missing);
    auto writer = std::make_unique<detail_FfmpegAudioFiles::Writer>();
    if (auto opened = writer->open(path, settings); !opened)
        return std::unexpected(opened.error());
    return writer;
}

std::expected<std::unique_ptr<AudioFileReader>, AudioFileError>
FfmpegAudioFiles::openForReading(const QString& path) {
    if (auto missing = detail_FfmpegAudioFiles::unavailable())
        return std::unexpected(*missing);
    auto reader = std::make_unique<detail_FfmpegAudioFiles::Reader>(path);
    if (auto opened = reader->open(); !opened)
        return std::unexpected(opened.error());
    return reader;
}

} // namespace zv
