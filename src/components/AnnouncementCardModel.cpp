#include "components/AnnouncementCardModel.h"

#include "components/InlineMarkdown.h"

#include <QCoreApplication>
#include <QLocale>

namespace zv {

AnnouncementCardModel::AnnouncementCardModel(AnnouncementCard card, bool isPreview,
                                             AnnouncementImageFetcher* fetcher, QObject* parent)
    : QObject(parent), card_(std::move(card)), isPreview_(isPreview), fetcher_(fetcher) {
    loadImage();
}

AnnouncementCardModel::~AnnouncementCardModel() = default;

void AnnouncementCardModel::setCard(const AnnouncementCard& card) {
    if (card == card_)
        return;
    card_ = card;
    pageIndex_ = 0;
    animate_ = false;
    Q_EMIT cardChanged();
    Q_EMIT pageChanged();
    loadImage();
}

QString AnnouncementCardModel::artworkFor(const std::optional<QString>& key) {
    // One fixed table of built-in artwork; a key is never a path.
    if (key && *key == u"zelvan-voice")
        return QStringLiteral(":/zv/artwork/announcement-voice.svg");
    return {};
}

QString AnnouncementCardModel::interfaceLanguage() {
    const QStringList languages = QLocale().uiLanguages();
    if (languages.isEmpty())
        return QStringLiteral("de");
    return languages.first();
}

bool AnnouncementCardModel::hasContent() const {
    return currentCopy().has_value();
}

double AnnouncementCardModel::cardHeight() const {
    if (large())
        return 640;
    if (pageCount() >= 2)
        return 550;
    return -1;
}

const AnnouncementCard::Page* AnnouncementCardModel::currentPage() const {
    if (card_.pages.empty())
        return nullptr;
    return &card_.pages[std::size_t(std::min(pageIndex_, pageCount() - 1))];
}

std::optional<AnnouncementCard::Copy> AnnouncementCardModel::currentCopy() const {
    const AnnouncementCard::Page* page = currentPage();
    if (!page)
        return std::nullopt;
    return page->copyForLanguage(interfaceLanguage());
}

QString AnnouncementCardModel::pageId() const {
    const auto* page = currentPage();
    return page ? page->id : QString();
}

QString AnnouncementCardModel::layout() const {
    const auto* page = currentPage();
    return page ? page->layout : QString();
}

QString AnnouncementCardModel::title() const {
    const auto copy = currentCopy();
    return copy ? copy->title : QString();
}

QString AnnouncementCardModel::body() const {
    const auto copy = currentCopy();
    return copy ? emphasizedRichText(copy->body) : QString();
}

QString AnnouncementCardModel::buttonText() const {
    const auto copy = currentCopy();
    return copy ? copy->button : QString();
}

QString AnnouncementCardModel::badge() const {
    const auto copy = currentCopy();
    return copy && copy->badge ? *copy->badge : QString();
}

bool AnnouncementCardModel::showsNextTextButton() const {
    const auto* page = currentPage();
    return page && vertical() && page->action == u"next" && pageIndex_ + 1 < pageCount();
}

bool AnnouncementCardModel::showsNextChevron() const {
    const auto* page = currentPage();
    return page && !showsNextTextButton() && pageIndex_ + 1 < pageCount() && page->action != u"next";
}

QString AnnouncementCardModel::fallbackArtwork() const {
    const auto* page = currentPage();
    return page ? artworkFor(page->fallbackImage) : QString();
}

void AnnouncementCardModel::goToPage(int index) {
    if (index < 0 || index >= pageCount() || index == pageIndex_)
        return;
    forward_ = pageIndex_ < index;
    pageIndex_ = index;
    animate_ = true;
    Q_EMIT pageChanged();
    loadImage();
}

void AnnouncementCardModel::performPrimaryAction() {
    const auto* page = currentPage();
    if (!page) {
        dismiss();
        return;
    }
    if (page->action == u"next" && pageIndex_ + 1 < pageCount()) {
        goToPage(pageIndex_ + 1);
        return;
    }
    if (page->action != u"dismiss" && page->action != u"next") {
        Q_EMIT actionTriggered(*page);
        return;
    }
    dismiss();
}

void AnnouncementCardModel::dismiss() {
    Q_EMIT dismissed();
}

bool AnnouncementCardModel::handleKey(int key) {
    if (vertical())
        return false;
    if (key == Qt::Key_Left && pageIndex_ > 0) {
        goToPage(pageIndex_ - 1);
        return true;
    }
    if (key == Qt::Key_Right && pageIndex_ + 1 < pageCount()) {
        goToPage(pageIndex_ + 1);
        return true;
    }
    return false;
}

QString AnnouncementCardModel::dotLabel(int index) const {
    return QCoreApplication::translate("ZVAnnouncementCard", "Seite %1 von %2")
        .arg(index + 1)
        .arg(pageCount());
}

void AnnouncementCardModel::loadImage() {
    request_.reset();
    const auto* page = currentPage();
    if (!page || !page->image || !fetcher_ || !fetcher_->checked(*page->image)) {
        setImageState(Fallback);
        return;
    }
    setImageState(Loading);
    request_ = fetcher_->fetch(*page->image, [self = QPointer(this)](std::optional<QImage> image) {
        if (!self)
            return;
        if (image)
            self->setImageState(Loaded, *image);
        else
            self->setImageState(Failed);
    });
}

void AnnouncementCardModel::setImageState(ImageState state, QImage image) {
    imageState_ = state;
    image_ = std::move(image);
    Q_EMIT imageChanged();
}

} // namespace zv
