#pragma once
// A simulated sound server with a defaults file that can be reopened as a restarted process
// would, and a reader for the diagnostic lines the output controls write.

#include "diagnostics/ZVDiag.h"
#include "foundation/UserDefaults.h"
#include "platform/audio/sim/SimSoundServer.h"
#include "support/TestEnvironment.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zv::test {

using DiagRecord = std::map<std::string, std::string>;

// The fields of every "audio.<event>" diagnostic line written so far, in order.
inline std::vector<DiagRecord> diagEvents(const QString& event) {
    ZVDiag::shared().waitForIo();
    const QString marker = QStringLiteral("audio.") + event;
    std::vector<DiagRecord> out;
    for (const LogLine& line : logs().lines()) {
        if (!line.category.endsWith(QLatin1String(".Diag")))
            continue;
        const qsizetype at = line.message.indexOf(marker);
        if (at < 0)
            continue;
        const QString rest = line.message.mid(at + marker.size());
        if (!rest.isEmpty() && rest.at(0) != QLatin1Char(' '))
            continue;
        DiagRecord record;
        for (const QString& pair : rest.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const qsizetype eq = pair.indexOf(QLatin1Char('='));
            record[pair.left(eq).toStdString()] = pair.mid(eq + 1).toStdString();
        }
        out.push_back(record);
    }
    return out;
}

struct SoundWorld {
    std::shared_ptr<sim::SimSoundServer> server = std::make_shared<sim::SimSoundServer>();
    QString defaultsPath = makeTempDir(QStringLiteral("defaults")) + QStringLiteral("/defaults.json");
    std::unique_ptr<UserDefaults> defaults = std::make_unique<UserDefaults>(defaultsPath);

    // What a new process finds: the same defaults file, opened afresh.
    void restart() {
        defaults->flush();
        defaults = std::make_unique<UserDefaults>(defaultsPath);
    }
    QStringList pendingUIDs() const {
        return defaults->stringListValue(QStringLiteral("otherAudio.pendingUnmuteUIDs"))
            .value_or(QStringList{});
    }
};

} // namespace zv::test
