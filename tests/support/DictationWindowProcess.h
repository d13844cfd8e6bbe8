#pragma once
// The test program the end-to-end road dictates into, run as a program of its own for desktop
// tests. A test program that uses it names the program's path with
// `zv_path_constants(<target> dictationWindow "$<TARGET_FILE:zv-dictation-window>")`.

#include "support/TestEnvironment.h"

#include <QByteArray>
#include <QHash>
#include <QProcess>
#include <QString>

#include <chrono>
#include <cstdint>
#include <optional>
#include <utility>

namespace zv::paths {
extern const char* const dictationWindow;
} // namespace zv::paths

namespace zv::test {

// The window with a line and a text area that the end-to-end road dictates into; it reports every
// change of either field's value and where the keyboard focus goes.
class DictationWindowProcess {
public:
    DictationWindowProcess() {
        process_.setProgram(QString::fromUtf8(paths::dictationWindow));
        process_.setArguments({QStringLiteral("--report-changes")});
        process_.start();
    }
    ~DictationWindowProcess() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            scheduler().pumpUntil([this] { return process_.state() == QProcess::NotRunning; });
        }
    }
    std::int64_t pid() const { return process_.processId(); }
    // Until the window is up with the keyboard focus in its line.
    bool waitReady(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        return scheduler().pumpUntil([this] { return read(), ready_ && focus_ == "line"; }, limit);
    }
    bool waitFocus(const QByteArray& field) {
        return scheduler().pumpUntil([&] { return read(), focus_ == field; });
    }
    // Until the window has seen the pointer come over `field`.
    bool waitPointer(const QByteArray& field) {
        return scheduler().pumpUntil([&] { return read(), pointer_ == field; });
    }
    // The window's X window id and the centre of "line" or "text" in the window's own coordinates.
    std::optional<std::pair<unsigned long, std::pair<int, int>>> centre(const QByteArray& field) {
        centres_.clear();
        process_.write("inside\n");
        scheduler().pumpUntil([&] { return read(), centres_.contains(field); });
        if (!centres_.contains(field) || id_ == 0)
            return std::nullopt;
        return std::pair{id_, centres_.value(field)};
    }
    // The value last reported, line breaks as "\n".
    QString value(const QByteArray& field) {
        read();
        return QString(values_.value(field)).replace(QChar(0x2028), QLatin1Char('\n'));
    }

private:
    void read() {
        output_ += process_.readAllStandardOutput();
        for (qsizetype end = output_.indexOf('\n'); end >= 0; end = output_.indexOf('\n')) {
            const QList<QByteArray> words = output_.left(end).split(' ');
            output_.remove(0, end + 1);
            if (words.value(0) == "ready")
                ready_ = true;
            else if (words.value(0) == "focus")
                focus_ = words.value(1);
            else if (words.value(0) == "changed" && words.size() >= 3)
                values_[words[1]] = QString::fromUtf8(QByteArray::fromBase64(words.value(3)));
            else if (words.value(0) == "inside" && words.size() == 4)
                centres_[words[1]] = {words[2].toInt(), words[3].toInt()};
            else if (words.value(0) == "window" && words.size() == 2)
                id_ = words[1].toULong();
            else if (words.value(0) == "pointer")
                pointer_ = words.value(1);
        }
    }

    QProcess process_;
    QByteArray output_;
    bool ready_ = false;
    QByteArray focus_;
    QByteArray pointer_;
    unsigned long id_ = 0;
    QHash<QByteArray, QString> values_;
    QHash<QByteArray, std::pair<int, int>> centres_;
};

} // namespace zv::test
