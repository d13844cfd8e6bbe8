// Every text in our QML says how it is read: Text, Label, TextEdit and TextArea declare their
// textFormat (ZVText, our styled text, is plain by default), and formatted text is allowed only in
// the components that show the rich text of our own escaping builders.

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

// Written by the build (the target's generated paths source).
namespace zv::paths {
extern const char* const sourceDir;
} // namespace zv::paths

namespace zv::test {

namespace detail_QmlTextLintTest {

// Problems in one file's lines.
QStringList problems(const QString& name, const QStringList& lines) {
    static const QStringList formattedAllowed{
        QStringLiteral("ZVLinkText.qml"),        QStringLiteral("ZVMarkdownText.qml"),
        QStringLiteral("ZVStyledMarkdown.qml"),  QStringLiteral("ZVAnnouncementCard.qml"),
        QStringLiteral("CommandPhraseText.qml"), QStringLiteral("TextModuleRow.qml"),
        QStringLiteral("ZVSelectableText.qml"),  QStringLiteral("ZVSelectableMarkdownText.qml")};
    static const QRegularExpression element(QStringLiteral("^( *)(Text|Label|TextEdit|TextArea) *\\{"));
    static const QRegularExpression formatted(
        QStringLiteral("textFormat: *(Text|TextEdit)\\.(RichText|StyledText|AutoText|MarkdownText)"));
    QStringList found;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (const auto m = element.match(lines[i]); m.hasMatch()) {
            const QString closing = m.captured(1) + QLatin1Char('}');
            bool declared = lines[i].contains(QStringLiteral("textFormat:"));
            for (qsizetype j = i + 1; j < lines.size() && !lines[j].startsWith(closing); ++j)
                declared = declared || lines[j].contains(QStringLiteral("textFormat:"));
            if (!declared)
                found.push_back(
                    QStringLiteral("%1:%2: text without textFormat (use ZVText)").arg(name).arg(i + 1));
        }
        if (formatted.match(lines[i]).hasMatch() && !formattedAllowed.contains(name))
            found.push_back(
                QStringLiteral("%1:%2: formatted text outside the escaping components").arg(name).arg(i + 1));
    }
    return found;
}

} // namespace detail_QmlTextLintTest

TEST(QmlTextLint, EveryTextSaysHowItIsRead) {
    QStringList all;
    int files = 0;
    for (const char* folder : {"/src/components", "/src/views"}) {
        QDirIterator it(QString::fromUtf8(paths::sourceDir) + QLatin1String(folder),
                        {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            ++files;
            all += detail_QmlTextLintTest::problems(it.fileName(),
                                                    QString::fromUtf8(file.readAll()).split(u'\n'));
        }
    }
    EXPECT_GT(files, 30);
    EXPECT_TRUE(all.isEmpty()) << all.join(u'\n').toStdString();
}

TEST(QmlTextLint, CatchesTextWithoutAFormatAndFormattedTextElsewhere) {
    const QStringList lines{QStringLiteral("Item {"),
                            QStringLiteral("    Text {"),
                            QStringLiteral("        text: name"),
                            QStringLiteral("    }"),
                            QStringLiteral("    Label {"),
                            QStringLiteral("        textFormat: Text.RichText"),
                            QStringLiteral("    }"),
                            QStringLiteral("}")};
    EXPECT_EQ(detail_QmlTextLintTest::problems(QStringLiteral("Page.qml"), lines).size(), 2);
}

} // namespace zv::test
