#pragma once

#include "platform/filewatch/FileWatcher.h"

namespace zv {

// A system that tells no file changes: nothing is ever watched.
class UnavailableFileWatcher final : public FileWatcher {
public:
    void watch(const QStringList&) override {}
};

} // namespace zv
