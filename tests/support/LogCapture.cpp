#include "support/LogCapture.h"

#include <cstdio>

namespace zv::test {

LogCapture& LogCapture::instance() {
    static LogCapture* capture = new LogCapture;
    return *capture;
}

void LogCapture::install() {
    qInstallMessageHandler(&LogCapture::handler);
}

void LogCapture::handler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    auto& self = instance();
    const QString category = QString::fromUtf8(context.category ? context.category : "default");
    {
        std::lock_guard lock(self.mutex_);
        self.lines_.push_back({type, category, message});
    }
    if (self.echo_ || type == QtFatalMsg)
        std::fprintf(stderr, "[%s] %s\n", qPrintable(category), qPrintable(message));
}

void LogCapture::clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

std::vector<LogLine> LogCapture::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

bool LogCapture::contains(const QString& category, const QString& fragment) const {
    std::lock_guard lock(mutex_);
    for (const auto& l : lines_)
        if ((l.category == category || l.category.endsWith(QLatin1Char('.') + category)) &&
            l.message.contains(fragment))
            return true;
    return false;
}

bool LogCapture::containsAnywhere(const QString& fragment) const {
    std::lock_guard lock(mutex_);
    for (const auto& l : lines_)
        if (l.message.contains(fragment))
            return true;
    return false;
}

} // namespace zv::test
