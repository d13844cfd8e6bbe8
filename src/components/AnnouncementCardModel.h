#pragma once
// The announcement card's view model: which page shows, its texts, layout and image, the page
// dots and buttons, keys and page changes, and what the primary button does. The card view draws
// what it says; the presenter hears `dismissed` and `actionTriggered`.

#include "components/AnnouncementImages.h"
#include "models/Announcement.h"

#include <QImage>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

namespace zv {

class AnnouncementCardModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the presenter makes the card's model")
    Q_PROPERTY(bool isPreview READ isPreview CONSTANT)
    Q_PROPERTY(bool hasContent READ hasContent NOTIFY cardChanged)
    Q_PROPERTY(bool large READ large NOTIFY cardChanged)
    Q_PROPERTY(bool vertical READ vertical NOTIFY cardChanged)
    Q_PROPERTY(bool critical READ critical NOTIFY cardChanged)
    Q_PROPERTY(int pageCount READ pageCount NOTIFY cardChanged)
    Q_PROPERTY(double cardWidth READ cardWidth NOTIFY cardChanged)
    // < 0: the height of the content (a compact card with one page), up to maxContentHeight.
    Q_PROPERTY(double cardHeight READ cardHeight NOTIFY cardChanged)
    Q_PROPERTY(double maxContentHeight READ maxContentHeight CONSTANT)
    Q_PROPERTY(double posterHeight READ posterHeight NOTIFY cardChanged)
    Q_PROPERTY(double heroHeight READ heroHeight NOTIFY cardChanged)
    Q_PROPERTY(int pageIndex READ pageIndex NOTIFY pageChanged)
    Q_PROPERTY(bool forward READ forward NOTIFY pageChanged)
    // False when the card was replaced: the page goes back to the first without animation.
    Q_PROPERTY(bool animatePageChange READ animatePageChange NOTIFY pageChanged)
    Q_PROPERTY(QString pageId READ pageId NOTIFY pageChanged)
    Q_PROPERTY(QString layout READ layout NOTIFY pageChanged)
    Q_PROPERTY(QString title READ title NOTIFY pageChanged)
    // The body as rich text: the pieces between "**" marks in semibold, every piece escaped.
    Q_PROPERTY(QString body READ body NOTIFY pageChanged)
    Q_PROPERTY(QString buttonText READ buttonText NOTIFY pageChanged)
    Q_PROPERTY(QString badge READ badge NOTIFY pageChanged)
    Q_PROPERTY(bool showsDots READ showsDots NOTIFY cardChanged)
    Q_PROPERTY(bool showsPrevious READ showsPrevious NOTIFY pageChanged)
    Q_PROPERTY(QString previousIcon READ previousIcon NOTIFY cardChanged)
    // Vertical navigation on a "next" page with a page after it: the centred text button.
    Q_PROPERTY(bool showsNextTextButton READ showsNextTextButton NOTIFY pageChanged)
    Q_PROPERTY(bool showsNextChevron READ showsNextChevron NOTIFY pageChanged)
    Q_PROPERTY(ImageState imageState READ imageState NOTIFY imageChanged)
    // The built-in artwork of the page's fallback key, or "" for the gradient.
    Q_PROPERTY(QString fallbackArtwork READ fallbackArtwork NOTIFY pageChanged)

public:
    enum ImageState { Fallback, Loading, Loaded, Failed };
    Q_ENUM(ImageState)

    AnnouncementCardModel(AnnouncementCard card, bool isPreview, AnnouncementImageFetcher* fetcher,
                          QObject* parent = nullptr);
    ~AnnouncementCardModel() override;

    // A different card: back to the first page, without animation.
    void setCard(const AnnouncementCard& card);
    const AnnouncementCard& card() const { return card_; }

    // The built-in artwork a fallback key names (one fixed table), or "".
    static QString artworkFor(const std::optional<QString>& key);
    // The language the texts are taken in: the interface language, "de" without one.
    static QString interfaceLanguage();

    bool isPreview() const { return isPreview_; }
    bool hasContent() const;
    bool large() const { return card_.size == u"large"; }
    bool vertical() const { return card_.navigation == u"vertical"; }
    bool critical() const { return card_.type == u"critical"; }
    int pageCount() const { return int(card_.pages.size()); }
    double cardWidth() const { return large() ? 640 : 520; }
    double cardHeight() const;
    double maxContentHeight() const { return 550; }
    double posterHeight() const { return large() ? 640 : 550; }
    double heroHeight() const { return large() ? 310 : 260; }
    int pageIndex() const { return pageIndex_; }
    bool forward() const { return forward_; }
    bool animatePageChange() const { return animate_; }
    QString pageId() const;
    QString layout() const;
    QString title() const;
    QString body() const;
    QString buttonText() const;
    QString badge() const;
    bool showsDots() const { return pageCount() >= 2 && !vertical(); }
    bool showsPrevious() const { return pageIndex_ >= 1; }
    QString previousIcon() const {
        return vertical() ? QStringLiteral("zv-arrow-up") : QStringLiteral("zv-chevron-left");
    }
    bool showsNextTextButton() const;
    bool showsNextChevron() const;
    ImageState imageState() const { return imageState_; }
    QImage image() const { return image_; }
    QString fallbackArtwork() const;

    // The page shown (the index clamped to the last page), when the card has pages.
    const AnnouncementCard::Page* currentPage() const;
    std::optional<AnnouncementCard::Copy> currentCopy() const;

    Q_INVOKABLE void goToPage(int index);
    Q_INVOKABLE void performPrimaryAction();
    Q_INVOKABLE void dismiss();
    // Left and right arrows; true when handled (an ignored key goes on to other handlers).
    Q_INVOKABLE bool handleKey(int key);
    // "Seite 2 von 3".
    Q_INVOKABLE QString dotLabel(int index) const;

Q_SIGNALS:
    // The user closed the card, or pressed a page's button.
    void dismissed();
    void actionTriggered(const zv::AnnouncementCard::Page& page);
    void cardChanged();
    void pageChanged();
    void imageChanged();

private:
    void loadImage();
    void setImageState(ImageState state, QImage image = {});

    AnnouncementCard card_;
    bool isPreview_;
    QPointer<AnnouncementImageFetcher> fetcher_;
    std::unique_ptr<AnnouncementImageFetcher::Request> request_;
    int pageIndex_ = 0;
    bool forward_ = true;
    bool animate_ = true;
    ImageState imageState_ = Fallback;
    QImage image_;
};

} // namespace zv
