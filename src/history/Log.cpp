#include "history/Log.h"

namespace zv {
Q_LOGGING_CATEGORY(lcHistory, "at.qelto.zelvan.zodi.History")
Q_LOGGING_CATEGORY(lcHistoryStore, "at.qelto.zelvan.zodi.HistoryStore")
Q_LOGGING_CATEGORY(lcAudioFiles, "at.qelto.zelvan.zodi.AudioFileStore")
} // namespace zv
