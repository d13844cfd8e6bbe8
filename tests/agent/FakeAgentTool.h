#pragma once
// A stand-in for an agent tool's program: a shell script that answers each call with the next
// canned reply (standard output and exit code) and records the arguments of every call.

#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <vector>

namespace zv::test {

inline QString writeProgram(const QString& path, const QByteArray& body) {
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write("#!/bin/sh\n" + body);
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

inline void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
}

inline QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The companion as the build made it.
inline QString builtCompanionPath() {
    return binaryDir() + QStringLiteral("/src/zelvan-agent/zelvan-agent");
}

class FakeAgentTool {
public:
    explicit FakeAgentTool(const QString& name) : dir_(makeTempDir(QStringLiteral("tool"))) {
        path_ = writeProgram(dir_ + QLatin1Char('/') + name, R"(d=')" + dir_.toUtf8() + R"('
n=$(($(cat "$d/n" 2>/dev/null || echo 0) + 1)); echo $n > "$d/n"
{ for a in "$@"; do printf '%s\037' "$a"; done; printf '\036'; } >> "$d/calls"
r=$n; [ -f "$d/code.$n" ] || r=default
[ -f "$d/out.$r" ] && cat "$d/out.$r"
exit $(cat "$d/code.$r" 2>/dev/null || echo 0)
)");
    }

    const QString& path() const { return path_; }
    const QString& dir() const { return dir_; }

    // The reply to the next call not yet given one.
    FakeAgentTool& antworte(const QByteArray& out, int code = 0) {
        ++gegeben_;
        writeBytes(QStringLiteral("%1/out.%2").arg(dir_).arg(gegeben_), out);
        writeBytes(QStringLiteral("%1/code.%2").arg(dir_).arg(gegeben_), QByteArray::number(code));
        return *this;
    }
    // The reply to every call beyond the given ones.
    void sonst(const QByteArray& out, int code = 0) {
        writeBytes(dir_ + QStringLiteral("/out.default"), out);
        writeBytes(dir_ + QStringLiteral("/code.default"), QByteArray::number(code));
    }

    std::vector<QStringList> aufrufe() const {
        std::vector<QStringList> out;
        for (const QByteArray& call : readBytes(dir_ + QStringLiteral("/calls")).split('\036')) {
            if (call.isEmpty())
                continue;
            QStringList args;
            for (const QByteArray& a : call.split('\037'))
                args << QString::fromUtf8(a);
            args.removeLast(); // after the last separator
            out.push_back(args);
        }
        return out;
    }

private:
    QString dir_;
    QString path_;
    int gegeben_ = 0;
};

} // namespace zv::test

#include "foundation/Task.h"

#include <gtest/gtest.h>

namespace zv::test {

// Runs an installer operation to its end (its programs run for real, so real time passes).
template <class T> void bisFertig(Task<T> task, std::chrono::milliseconds limit = std::chrono::seconds(60)) {
    TaskScope scope;
    scope.start(std::move(task));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return scope.runningCount() == 0; }, limit));
}

} // namespace zv::test
