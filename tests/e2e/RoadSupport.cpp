#include "RoadSupport.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>

namespace zv::test {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// Speech made by espeak-ng at test time, at the microphone's rate.
std::vector<float> speech(const QString& folder, const QString& words) {
    const QString wav = folder + u"/speech.wav"_s;
    QProcess espeak;
    espeak.start(u"espeak-ng"_s, {u"-v"_s, u"de"_s, u"-s"_s, u"150"_s, u"-w"_s, wav, words});
    if (!scheduler().pumpUntil([&] { return espeak.state() == QProcess::NotRunning; }, 30s) ||
        espeak.exitCode() != 0)
        return {};
    QFile file(wav);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    // A canonical RIFF file of 16-bit mono: rate at byte 24, samples after the "data" chunk head.
    const qsizetype data = bytes.indexOf("data");
    if (bytes.size() < 44 || data < 0)
        return {};
    const quint32 rate = qFromLittleEndian<quint32>(bytes.constData() + 24);
    const auto* pcm = reinterpret_cast<const qint16*>(bytes.constData() + data + 8);
    const qsizetype count = (bytes.size() - data - 8) / 2;
    std::vector<float> out(std::size_t(double(count) * kPipeMicRate / rate));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double at = double(i) * rate / kPipeMicRate;
        const auto j = qsizetype(at);
        const double frac = at - double(j);
        const double a = pcm[std::min(j, count - 1)] / 32768.0;
        const double b = pcm[std::min(j + 1, count - 1)] / 32768.0;
        out[i] = float(a + (b - a) * frac);
    }
    return out;
}

std::vector<float> repeated(const std::vector<float>& samples, double atLeastSeconds) {
    std::vector<float> out;
    if (samples.empty())
        return out;
    std::vector<float> pause(std::size_t(0.2 * kPipeMicRate), 0.0f);
    while (double(out.size()) < atLeastSeconds * kPipeMicRate) {
        out.insert(out.end(), samples.begin(), samples.end());
        out.insert(out.end(), pause.begin(), pause.end());
    }
    return out;
}

} // namespace zv::test
