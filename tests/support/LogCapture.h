#pragma once
// Captures every Qt log message (thread-safe) so tests can assert the German lines a part writes.

#include <QString>
#include <QtGlobal>

#include <mutex>
#include <vector>

namespace zv::test {

struct LogLine {
    QtMsgType type;
    QString category;
    QString message;
};

class LogCapture {
public:
    static LogCapture& instance();
    void install();
    void clear();
    std::vector<LogLine> lines() const;
    // True if a line of `category` (full name, or its last component) contains `fragment`.
    bool contains(const QString& category, const QString& fragment) const;
    bool containsAnywhere(const QString& fragment) const;
    // Echo captured lines to stderr as well (ZV_TEST_LOG=1).
    void setEcho(bool echo) { echo_ = echo; }

private:
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& message);
    mutable std::mutex mutex_;
    std::vector<LogLine> lines_;
    bool echo_ = false;
};

} // namespace zv::test
