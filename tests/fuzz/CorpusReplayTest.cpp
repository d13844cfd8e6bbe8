// Replays the checked-in corpus of every decoder harness, plus inputs too large to keep in the
// repository that are generated here. An input that once crashed a decoder stays in the corpus.

#include "FuzzTargets.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

// Written by the build (the target's generated paths source).
namespace zv::paths {
extern const char* const fuzzCorpus;
} // namespace zv::paths

namespace zv::fuzz {

namespace detail_CorpusReplayTest {
QString corpusDir(const char* target) {
    return QString::fromUtf8(paths::fuzzCorpus) + u'/' + QLatin1String(target);
}
} // namespace detail_CorpusReplayTest

TEST(FuzzCorpus, EveryTargetHasACorpusAndEveryInputPasses) {
    for (const Target& target : targets()) {
        SCOPED_TRACE(target.name);
        const QDir dir(detail_CorpusReplayTest::corpusDir(target.name));
        const QStringList files = dir.entryList(QDir::Files, QDir::Name);
        EXPECT_FALSE(files.isEmpty()) << "no corpus in " << dir.path().toStdString();
        for (const QString& name : files) {
            QFile file(dir.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
            const QByteArray bytes = file.readAll();
            const auto failure = target.run(std::string_view(bytes.constData(), std::size_t(bytes.size())));
            EXPECT_FALSE(failure) << name.toStdString() << ": " << failure.value_or("");
        }
    }
}

// 10^5 levels in 200 KB: the parsers descend once per level, so this once overflowed the stack.
TEST(FuzzCorpus, DeeplyNestedJsonIsRejectedWithoutExhaustingTheStack) {
    const std::string nested = deeplyNestedJson(100'000);
    ASSERT_LT(nested.size(), std::size_t(262118)); // still fits one hook payload
    for (const Target& target : targets()) {
        if (!target.json)
            continue;
        SCOPED_TRACE(target.name);
        EXPECT_FALSE(target.run(nested));
    }
}

} // namespace zv::fuzz
