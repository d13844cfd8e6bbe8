#include "stream/StreamLog.h"

namespace zv {

Q_LOGGING_CATEGORY(lcStream, "at.qelto.zelvan.zodi.Stream")

} // namespace zv
