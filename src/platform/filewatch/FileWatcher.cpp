#include "platform/filewatch/FileWatcher.h"

#include "platform/filewatch/UnavailableFileWatcher.h"
#include "platform/filewatch/qt/QtFileWatcher.h"
#include "platform/filewatch/sim/SimFileWatcher.h"

namespace zv {

std::shared_ptr<FileWatcher> makeFileWatcher(PlatformChoice choice) {
    switch (choice) {
    case PlatformChoice::Sim:
        return std::make_shared<sim::SimFileWatcher>();
    case PlatformChoice::Unavailable:
        return std::make_shared<UnavailableFileWatcher>();
    case PlatformChoice::Real:
        break;
    }
    return std::make_shared<QtFileWatcher>();
}

} // namespace zv
