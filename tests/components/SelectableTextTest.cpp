// The texts a user reads and may want to take along: link texts, an assistant's answer and a
// recovered transcript can be selected with the mouse, while their links still act on a click;
// a transcript shows exactly what it says and is cut to its lines with an ellipsis.

#include "ControlScene.h"
#include "components/Links.h"

#include "support/LinkFakes.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace zv::test {

namespace detail_SelectableTextTest {

// A press at the start of `item`'s first line, a move and a release at the end of its last line.
void drag(QQuickWindow* window, QQuickItem* item) {
    const QPointF from = item->mapToScene(QPointF(1, 4));
    const QPointF to = item->mapToScene(QPointF(item->width() - 1, item->height() - 4));
    const auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, at, window->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    send(QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
}

QString selected(const ControlScene& s, const char* name) {
    return s.root->findChild<QObject*>(QString::fromLatin1(name))->property("selectedText").toString();
}

} // namespace detail_SelectableTextTest

using namespace detail_SelectableTextTest;

TEST(SelectableText, LinkAnswerAndTranscriptTextsSelectAndTheirLinksStillAct) {
    auto s = controlScene(QStringLiteral("width: 500; height: 600; color: \"white\""), QStringLiteral(R"(
    Column {
        x: 10; y: 10; spacing: 20
        ZVLinkText {
            objectName: "link"; width: 400
            markdown: "Mehr dazu in den [Einstellungen](zvaction://datenschutz) und [ohne Namen](zvaction:)."
        }
        ZVSelectableMarkdownText {
            objectName: "answer"; width: 400
            markdown: "Die **Antwort** mit [Quelle](https://example.com/a) und [Aktion](zvaction://copy)."
        }
        ZVSelectableText {
            objectName: "transcript"; width: 400
            plainText: "Ein <b>wörtlicher</b> Text, der weit über zwei Zeilen hinaus reicht, weil er so lang ist, dass er nicht passt, und noch länger, bis zum Ende."
            maximumLineCount: 2
        }
    }
)"));
    ASSERT_TRUE(s.root);
    // Each selection lasts while its text has the focus.
    const struct {
        const char* name;
        QString starts;
    } drags[] = {{"link", QStringLiteral("Mehr dazu in den Einstellungen")},
                 {"answer", QStringLiteral("Die Antwort mit Quelle")},
                 {"transcript", QStringLiteral("Ein <b>wörtlicher</b> Text")}};
    QString transcript;
    for (const auto& d : drags) {
        SCOPED_TRACE(d.name);
        QQuickItem* item = s.item(d.name);
        ASSERT_TRUE(item);
        drag(s.window, item);
        const QString got = selected(s, d.name);
        EXPECT_TRUE(got.startsWith(d.starts)) << got.toStdString();
        transcript = got;
    }
    // The transcript: as written, two lines of the body's line height, the second one cut with an
    // ellipsis.
    EXPECT_TRUE(transcript.endsWith(QChar(0x2026))) << transcript.toStdString();
    EXPECT_NEAR(s.number("transcript", "implicitHeight"), 2 * 21.75, 2.5);

    // A click on a link still acts: an in-app action goes to the owner under its name, the empty
    // one too; an outside link opens; the answer's in-app link is no link.
    RecordingOpener opener;
    ZVLinks::setOpener(&opener);
    QQuickItem* link = s.item("link");
    QSignalSpy actions(link, SIGNAL(action(QString)));
    // A click in the middle of `words`, found through the text's own positions.
    const auto clickOn = [&](QQuickItem* item, const QString& words) {
        QMetaObject::invokeMethod(item, "selectAll");
        const QString text = item->property("selectedText").toString();
        QMetaObject::invokeMethod(item, "deselect");
        QRectF box;
        QMetaObject::invokeMethod(item, "positionToRectangle", Q_RETURN_ARG(QRectF, box),
                                  Q_ARG(int, int(text.indexOf(words) + words.size() / 2)));
        sendClick(s.window, item->mapToScene(box.center()));
        scheduler().settle();
    };
    clickOn(link, QStringLiteral("Einstellungen"));
    clickOn(link, QStringLiteral("ohne Namen"));
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions.at(0).at(0).toString(), QStringLiteral("datenschutz"));
    EXPECT_EQ(actions.at(1).at(0).toString(), QString());
    clickOn(s.item("answer"), QStringLiteral("Quelle"));
    clickOn(s.item("answer"), QStringLiteral("Aktion"));
    EXPECT_EQ(opener.opened, QList<QUrl>{QUrl(QStringLiteral("https://example.com/a"))});
    ZVLinks::setOpener(nullptr);
}

} // namespace zv::test
