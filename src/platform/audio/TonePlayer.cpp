#include "platform/audio/TonePlayer.h"

#include "platform/audio/UnavailableTonePlayback.h"
#include "platform/audio/qt/QtTonePlayer.h"
#include "platform/audio/sim/SimTonePlayer.h"

#include <QFile>
#include <QtEndian>

namespace zv {

std::optional<WavFacts> inspectWav(const QByteArray& bytes) {
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
    const qint64 size = bytes.size();
    if (size < 12 || bytes.mid(0, 4) != "RIFF" || bytes.mid(8, 4) != "WAVE")
        return std::nullopt;
    WavFacts facts;
    int format = 0;
    bool haveFormat = false;
    bool haveData = false;
    qint64 at = 12;
    while (at + 8 <= size) {
        const QByteArray id = bytes.mid(at, 4);
        const qint64 length = qFromLittleEndian<quint32>(p + at + 4);
        const qint64 body = at + 8;
        if (id == "fmt ") {
            if (length < 16 || body + 16 > size)
                return std::nullopt;
            format = qFromLittleEndian<quint16>(p + body);
            facts.channels = qFromLittleEndian<quint16>(p + body + 2);
            facts.sampleRate = int(qFromLittleEndian<quint32>(p + body + 4));
            facts.bitsPerSample = qFromLittleEndian<quint16>(p + body + 14);
            haveFormat = true;
        } else if (id == "data") {
            facts.dataOffset = body;
            facts.dataBytes = std::min(length, size - body);
            haveData = true;
            break;
        }
        at = body + length + (length & 1);
    }
    const bool pcm = format == 1 && (facts.bitsPerSample == 8 || facts.bitsPerSample == 16 ||
                                     facts.bitsPerSample == 24 || facts.bitsPerSample == 32);
    const bool floats = format == 3 && facts.bitsPerSample == 32;
    facts.isFloat = floats;
    if (!haveFormat || !haveData || !(pcm || floats) || facts.channels < 1 || facts.channels > 8 ||
        facts.sampleRate < 1000 || facts.sampleRate > 384000)
        return std::nullopt;
    const qint64 frameBytes = qint64(facts.channels) * facts.bitsPerSample / 8;
    const qint64 frames = facts.dataBytes / frameBytes;
    facts.duration = Duration(frames * 1'000'000'000LL / facts.sampleRate);
    return facts;
}

std::optional<WavFacts> inspectWavFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return inspectWav(file.readAll());
}

std::shared_ptr<TonePlayback> makeTonePlayback(PlatformChoice choice) {
    switch (choice) {
    case PlatformChoice::Sim:
        return std::make_shared<sim::SimTonePlayback>();
    case PlatformChoice::Unavailable:
        return std::make_shared<UnavailableTonePlayback>();
    case PlatformChoice::Real:
        break;
    }
    return std::make_shared<QtTonePlayback>();
}

} // namespace zv
