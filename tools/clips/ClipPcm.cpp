// Turns a speech synthesiser's WAV file (16-bit PCM, mono, any rate) into the read-aloud clip form:
// headerless signed 16-bit little-endian PCM, one channel, 24,000 samples per second.
//
//   zv_clip_pcm <in.wav> <out.pcm>

#include <soxr.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zv::detail_ClipPcm {

constexpr double kClipRate = 24000;

std::uint32_t le32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

std::uint16_t le16(const unsigned char* p) {
    return std::uint16_t(p[0] | p[1] << 8);
}

int fail(const std::string& message) {
    std::fprintf(stderr, "zv_clip_pcm: %s\n", message.c_str());
    return 1;
}

int run(const char* inPath, const char* outPath) {
    std::ifstream in(inPath, std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), {}};
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return fail(std::string("not a WAV file: ") + inPath);
    std::uint32_t rate = 0;
    bool formatOk = false;
    const unsigned char* data = nullptr;
    std::size_t dataSize = 0;
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const unsigned char* chunk = bytes.data() + at;
        const std::size_t room = bytes.size() - at - 8;
        // A writer that streams leaves the sizes open; the data then runs to the end of the file.
        const std::size_t size = std::min<std::size_t>(le32(chunk + 4), room);
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
            formatOk = le16(chunk + 8) == 1 && le16(chunk + 10) == 1 && le16(chunk + 22) == 16;
            rate = le32(chunk + 12);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = chunk + 8;
            dataSize = size & ~std::size_t(1);
            break;
        }
        at += 8 + size + (size & 1);
    }
    if (!formatOk || rate == 0 || !data)
        return fail(std::string("expected 16-bit mono PCM: ") + inPath);

    std::vector<std::int16_t> samples(dataSize / 2);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = std::int16_t(le16(data + 2 * i));
    std::vector<std::int16_t> out(std::size_t(double(samples.size()) * kClipRate / rate) + 64);
    std::size_t written = 0;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    if (const soxr_error_t error = soxr_oneshot(rate, kClipRate, 1, samples.data(), samples.size(), nullptr,
                                                out.data(), out.size(), &written, &io, &quality, nullptr))
        return fail(std::string("resampling failed: ") + error);
    out.resize(written);

    std::string pcm;
    pcm.reserve(out.size() * 2);
    for (const std::int16_t s : out) {
        pcm.push_back(char(std::uint16_t(s) & 0xff));
        pcm.push_back(char(std::uint16_t(s) >> 8));
    }
    std::ofstream file(outPath, std::ios::binary | std::ios::trunc);
    file.write(pcm.data(), std::streamsize(pcm.size()));
    if (!file || pcm.empty())
        return fail(std::string("cannot write ") + outPath);
    return 0;
}

} // namespace zv::detail_ClipPcm

int main(int argc, char** argv) {
    if (argc != 3)
        return zv::detail_ClipPcm::fail("usage: zv_clip_pcm <in.wav> <out.pcm>");
    return zv::detail_ClipPcm::run(argv[1], argv[2]);
}
