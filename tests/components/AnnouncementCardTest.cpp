// The announcement card's model: pages, navigation, keys, the primary action, texts and the page
// image with its fallbacks; and the image fetcher against a local server.

#include "components/AnnouncementCardModel.h"
#include "support/ImageAddressFakes.h"
#include "support/ManualScheduler.h"
#include "support/TestEnvironment.h"

#include <QBuffer>
#include <QImage>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace zv::test {

namespace detail_AnnouncementCardTest {

AnnouncementCard::Page page(const QString& id, const QString& action,
                            const QString& layout = QStringLiteral("hero"),
                            std::optional<QString> image = std::nullopt) {
    AnnouncementCard::Page p;
    p.id = id;
    p.layout = layout;
    p.action = action;
    p.image = std::move(image);
    p.texts.insert(QStringLiteral("de"), {QStringLiteral("Titel ") + id, QStringLiteral("a**b**c**d"),
                                          QStringLiteral("Los"), std::nullopt});
    p.texts.insert(QStringLiteral("en"),
                   {QStringLiteral("Title ") + id, QStringLiteral("x"), QStringLiteral("Go"), std::nullopt});
    return p;
}

AnnouncementCard card(std::vector<AnnouncementCard::Page> pages,
                      const QString& navigation = QStringLiteral("horizontal"),
                      const QString& size = QStringLiteral("compact")) {
    AnnouncementCard c;
    c.id = QStringLiteral("karte");
    c.size = size;
    c.navigation = navigation;
    c.type = QStringLiteral("info");
    c.audience = QStringLiteral("all");
    c.pages = std::move(pages);
    return c;
}

// A tiny HTTP server: each path answers with a fixed response.
class LocalServer : public QObject {
public:
    LocalServer() {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    const QByteArray request = socket->readAll();
                    const QByteArray path = request.split(' ').value(1);
                    requests.push_back(QString::fromLatin1(path));
                    socket->write(
                        responses.value(path, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"));
                    socket->disconnectFromHost();
                });
            }
        });
    }
    QString url(const char* path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(QLatin1String(path));
    }
    static QByteArray png() {
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " +
               QByteArray::number(bytes.size()) + "\r\n\r\n" + bytes;
    }
    static QByteArray redirect(const QString& to) {
        return "HTTP/1.1 302 Found\r\nLocation: " + to.toLatin1() + "\r\nContent-Length: 0\r\n\r\n";
    }
    QHash<QByteArray, QByteArray> responses;
    QStringList requests;

private:
    QTcpServer server_;
};

} // namespace detail_AnnouncementCardTest

TEST(AnnouncementCard, ThreeHorizontalPagesWithDotsKeysAndThePrimaryAction) {
    using namespace detail_AnnouncementCardTest;
    AnnouncementCardModel model(card({page(QStringLiteral("p1"), QStringLiteral("next")),
                                      page(QStringLiteral("p2"), QStringLiteral("account")),
                                      page(QStringLiteral("p3"), QStringLiteral("dismiss"))}),
                                false, nullptr);
    int dismissed = 0;
    QStringList actions;
    QObject::connect(&model, &AnnouncementCardModel::dismissed, [&] { ++dismissed; });
    QObject::connect(&model, &AnnouncementCardModel::actionTriggered,
                     [&](const AnnouncementCard::Page& p) { actions.push_back(p.id); });
    EXPECT_EQ(model.cardWidth(), 520);
    EXPECT_EQ(model.cardHeight(), 550);
    EXPECT_TRUE(model.showsDots());
    EXPECT_EQ(model.dotLabel(0), QStringLiteral("Seite 1 von 3"));
    EXPECT_EQ(model.title(), QStringLiteral("Titel p1")) << "the German texts";
    EXPECT_EQ(model.body(), QStringLiteral("a<span style=\"font-weight:600;\">b</span>c"
                                           "<span style=\"font-weight:600;\">d</span>"));
    EXPECT_FALSE(model.handleKey(Qt::Key_Left)) << "first page";
    EXPECT_FALSE(model.showsNextChevron()) << "a next page shows no chevron";
    model.performPrimaryAction();
    EXPECT_EQ(model.pageIndex(), 1);
    EXPECT_TRUE(model.forward());
    EXPECT_TRUE(model.showsNextChevron());
    model.performPrimaryAction();
    EXPECT_EQ(actions, QStringList{QStringLiteral("p2")});
    EXPECT_EQ(model.pageIndex(), 1) << "the card neither closes nor moves";
    EXPECT_TRUE(model.handleKey(Qt::Key_Right));
    EXPECT_FALSE(model.handleKey(Qt::Key_Right)) << "last page: passed on";
    EXPECT_FALSE(model.handleKey(Qt::Key_Up));
    EXPECT_TRUE(model.handleKey(Qt::Key_Left));
    EXPECT_FALSE(model.forward());
    model.goToPage(7);
    model.goToPage(-1);
    EXPECT_EQ(model.pageIndex(), 1);
    model.goToPage(2);
    model.performPrimaryAction();
    EXPECT_EQ(dismissed, 1);

    // A different card returns to the first page without animation.
    model.setCard(card({page(QStringLiteral("q1"), QStringLiteral("next")),
                        page(QStringLiteral("q2"), QStringLiteral("next"))}));
    EXPECT_EQ(model.pageIndex(), 0);
    EXPECT_FALSE(model.animatePageChange());
}

TEST(AnnouncementCard, VerticalNavigationAndSizes) {
    using namespace detail_AnnouncementCardTest;
    AnnouncementCardModel vertical(card({page(QStringLiteral("p1"), QStringLiteral("next")),
                                         page(QStringLiteral("p2"), QStringLiteral("next"))},
                                        QStringLiteral("vertical")),
                                   false, nullptr);
    int dismissed = 0;
    QObject::connect(&vertical, &AnnouncementCardModel::dismissed, [&] { ++dismissed; });
    EXPECT_FALSE(vertical.showsDots());
    EXPECT_FALSE(vertical.handleKey(Qt::Key_Right));
    EXPECT_TRUE(vertical.showsNextTextButton());
    EXPECT_EQ(vertical.previousIcon(), QStringLiteral("zv-arrow-up"));
    vertical.goToPage(1);
    EXPECT_FALSE(vertical.showsNextTextButton()) << "the last page shows the primary button";
    vertical.performPrimaryAction();
    EXPECT_EQ(dismissed, 1) << "next on the last page dismisses";

    AnnouncementCardModel large(card({page(QStringLiteral("p1"), QStringLiteral("dismiss"))},
                                     QStringLiteral("horizontal"), QStringLiteral("large")),
                                false, nullptr);
    EXPECT_EQ(large.cardWidth(), 640);
    EXPECT_EQ(large.cardHeight(), 640);
    AnnouncementCardModel single(card({page(QStringLiteral("p1"), QStringLiteral("dismiss"))}), false,
                                 nullptr);
    EXPECT_LT(single.cardHeight(), 0) << "one compact page takes its content's height";
}

TEST(AnnouncementCard, ACardWithoutPagesOrTextsShowsOnlyItsShell) {
    using namespace detail_AnnouncementCardTest;
    AnnouncementCardModel empty(card({}), false, nullptr);
    int dismissed = 0;
    QObject::connect(&empty, &AnnouncementCardModel::dismissed, [&] { ++dismissed; });
    EXPECT_FALSE(empty.hasContent());
    EXPECT_FALSE(empty.showsDots());
    EXPECT_FALSE(empty.handleKey(Qt::Key_Right));
    empty.performPrimaryAction();
    EXPECT_EQ(dismissed, 1);
    AnnouncementCard::Page bare = page(QStringLiteral("p1"), QStringLiteral("next"));
    bare.texts.clear();
    AnnouncementCardModel textless(card({bare}), false, nullptr);
    EXPECT_FALSE(textless.hasContent());
    EXPECT_EQ(textless.title(), QString());
}

TEST(AnnouncementCard, ImagesThatCannotBeAddressedShowTheFallbackAtOnce) {
    using namespace detail_AnnouncementCardTest;
    AnnouncementImageFetcher fetcher;
    for (const char* address : {"http://zelvan.at/a.png", "https://evilexample.org/a.png",
                                "https://user:pw@zelvan.at/a.png", "https://zelvan.at:8443/a.png"}) {
        auto p = page(QStringLiteral("p1"), QStringLiteral("dismiss"), QStringLiteral("hero"),
                      QString::fromLatin1(address));
        p.fallbackImage = QStringLiteral("zelvan-voice");
        AnnouncementCardModel model(card({p}), true, &fetcher);
        EXPECT_EQ(model.imageState(), AnnouncementCardModel::Fallback) << address << ": no loading state";
        EXPECT_EQ(model.fallbackArtwork(), QStringLiteral(":/zv/artwork/announcement-voice.svg"));
    }
    // Fallback keys come from a fixed table, never a path.
    EXPECT_EQ(AnnouncementCardModel::artworkFor(QStringLiteral(":/zv/artwork/HomeHeroBanner.svg")),
              QString());
    EXPECT_EQ(AnnouncementCardModel::artworkFor(QStringLiteral("../../etc/passwd")), QString());
    EXPECT_TRUE(AnnouncementCard::httpsURL(QStringLiteral("https://news.zelvan.at/a.png")));
    EXPECT_FALSE(AnnouncementCard::httpsURL(QStringLiteral("https://evilexample.org/a.png")));
    EXPECT_FALSE(AnnouncementCard::httpsURL(QStringLiteral("https://zelvan.at.evilexample.org/a.png")));
}

TEST(AnnouncementCard, TheFetcherChecksEveryRedirect) {
    using namespace detail_AnnouncementCardTest;
    LocalServer server;
    // The test's allow-list: this server's /ok paths.
    const QString allowed = server.url("/ok/");
    const PrefixImageAddresses addresses(allowed);
    AnnouncementImageFetcher fetcher(addresses);
    server.responses["/ok/image.png"] = LocalServer::png();
    server.responses["/ok/hop"] = LocalServer::redirect(server.url("/ok/image.png"));
    server.responses["/ok/away"] = LocalServer::redirect(server.url("/evil/image.png"));
    server.responses["/evil/image.png"] = LocalServer::png();
    server.responses["/ok/broken.png"] = "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabc";

    auto preview = [&](const char* path) {
        auto p =
            page(QStringLiteral("p1"), QStringLiteral("dismiss"), QStringLiteral("hero"), server.url(path));
        return std::make_unique<AnnouncementCardModel>(card({p}), true, &fetcher);
    };
    auto settled = [&](AnnouncementCardModel& m) {
        return scheduler().pumpUntil([&] { return m.imageState() != AnnouncementCardModel::Loading; });
    };
    auto loaded = preview("/ok/hop");
    EXPECT_EQ(loaded->imageState(), AnnouncementCardModel::Loading);
    ASSERT_TRUE(settled(*loaded));
    EXPECT_EQ(loaded->imageState(), AnnouncementCardModel::Loaded);
    EXPECT_EQ(loaded->image().size(), QSize(4, 4));

    auto refused = preview("/ok/away");
    ASSERT_TRUE(settled(*refused));
    EXPECT_EQ(refused->imageState(), AnnouncementCardModel::Failed);
    EXPECT_FALSE(server.requests.contains(QStringLiteral("/evil/image.png")))
        << "the refused hop is never fetched";

    auto broken = preview("/ok/broken.png");
    ASSERT_TRUE(settled(*broken));
    EXPECT_EQ(broken->imageState(), AnnouncementCardModel::Failed);
}

} // namespace zv::test
