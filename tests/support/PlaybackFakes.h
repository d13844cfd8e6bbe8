#pragma once
// Players of recordings on the simulated audio files and output, counted as they are opened, and a
// locator whose answers wait until the test gives them.

#include "audio/PlaybackEngines.h"
#include "history/RecordingLocator.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zv::test {

class CountedPlaybackEngines final : public PlaybackEngines {
public:
    CountedPlaybackEngines(std::shared_ptr<AudioFiles> files, std::shared_ptr<AudioPlayback> output)
        : files_(std::move(files)), output_(std::move(output)) {}

    int opened = 0;

    std::shared_ptr<NormalisedPlayback> open(const QString& path) override {
        ++opened;
        return NormalisedPlayback::create(path, files_, output_);
    }

private:
    std::shared_ptr<AudioFiles> files_;
    std::shared_ptr<AudioPlayback> output_;
};

class HeldRecordingLocator final : public RecordingLocator {
public:
    // The questions in the order asked; an answer reaches its asker while its context lives.
    std::vector<std::function<void(std::optional<QString>)>> questions;
    std::vector<QString> askedFor;

    void locate(const QString& keptName, QObject* context,
                std::function<void(std::optional<QString>)> answer) override {
        askedFor.push_back(keptName);
        questions.push_back(
            [guard = QPointer<QObject>(context), answer = std::move(answer)](std::optional<QString> path) {
                if (guard)
                    answer(std::move(path));
            });
    }
};

} // namespace zv::test
