#pragma once
// The recording store's folders as tests look into them.

#include "history/AudioFileStore.h"

namespace zv::test {

struct AudioFileStoreProbe {
    // Where kept copies go; none without an application support folder.
    static const std::optional<QString>& audioDirectory(const AudioFileStore& s) { return s.audioDirectory_; }
    // Where captures are recorded.
    static const QString& temporaryDirectory(const AudioFileStore& s) { return s.temporaryDirectory_; }
};

} // namespace zv::test
