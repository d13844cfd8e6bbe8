#include "views/ComponentGalleryModel.h"

#include "components/AnnouncementCardModel.h"

namespace zv {

namespace detail_ComponentGalleryModel {

AnnouncementCard::Page page(const QString& id, const QString& layout, const QString& action,
                            const QString& title, const QString& body,
                            std::optional<QString> badge = std::nullopt) {
    AnnouncementCard::Page p;
    p.id = id;
    p.layout = layout;
    p.action = action;
    p.fallbackImage = QStringLiteral("zelvan-voice");
    const AnnouncementCard::Copy copy{
        title, body, action == u"next" ? QStringLiteral("Weiter") : QStringLiteral("Los geht's"),
        std::move(badge)};
    p.texts.insert(QStringLiteral("de"), copy);
    p.texts.insert(QStringLiteral("en"), copy);
    return p;
}

AnnouncementCard sampleCard() {
    AnnouncementCard card;
    card.id = QStringLiteral("gallery");
    card.size = QStringLiteral("compact");
    card.navigation = QStringLiteral("horizontal");
    card.type = QStringLiteral("info");
    card.audience = QStringLiteral("all");
    card.pages = {page(QStringLiteral("eins"), QStringLiteral("hero"), QStringLiteral("next"),
                       QStringLiteral("Neu: Diktieren im Fachmodus"),
                       QStringLiteral("Sprich **frei**, der Text landet dort, wo dein Cursor steht."),
                       QStringLiteral("Neu")),
                  page(QStringLiteral("zwei"), QStringLiteral("notice"), QStringLiteral("next"),
                       QStringLiteral("Deine Wörter"),
                       QStringLiteral("Das Wörterbuch lernt aus deinen Korrekturen.")),
                  page(QStringLiteral("drei"), QStringLiteral("poster"), QStringLiteral("dismiss"),
                       QStringLiteral("Viel Freude"),
                       QStringLiteral("Alles Weitere findest du in den Einstellungen."))};
    return card;
}

} // namespace detail_ComponentGalleryModel

ComponentGalleryModel::ComponentGalleryModel(AnnouncementImageFetcher* fetcher)
    : announcement_(std::make_unique<AnnouncementCardModel>(detail_ComponentGalleryModel::sampleCard(), false,
                                                            fetcher)) {
    QObject::connect(announcement_.get(), &AnnouncementCardModel::dismissed, this,
                     [this] { record(QStringLiteral("announcement:dismiss")); });
    QObject::connect(announcement_.get(), &AnnouncementCardModel::actionTriggered, this,
                     [this](const AnnouncementCard::Page& page) {
                         record(QStringLiteral("announcement:") + page.action);
                     });
}

ComponentGalleryModel::~ComponentGalleryModel() = default;

QVariantList ComponentGalleryModel::chipEntries() {
    QVariantList entries;
    for (const QString& chip : chips_)
        entries.push_back(
            QVariantMap{{QStringLiteral("chip"), chip},
                        {QStringLiteral("owner"), QVariant::fromValue(static_cast<QObject*>(this))}});
    return entries;
}

void ComponentGalleryModel::record(const QString& call) {
    calls_.push_back(call);
    Q_EMIT callsChanged();
}

void ComponentGalleryModel::setToggleOn(bool on) {
    if (toggleOn_ == on)
        return;
    toggleOn_ = on;
    record(QStringLiteral("toggle:%1").arg(on ? QStringLiteral("an") : QStringLiteral("aus")));
    Q_EMIT stateChanged();
}

void ComponentGalleryModel::setSegment(int segment) {
    if (segment_ == segment)
        return;
    segment_ = segment;
    record(QStringLiteral("segment:%1").arg(segment));
    Q_EMIT stateChanged();
}

void ComponentGalleryModel::setChoice(int choice) {
    if (choice_ == choice)
        return;
    choice_ = choice;
    record(QStringLiteral("choice:%1").arg(choice));
    Q_EMIT stateChanged();
}

void ComponentGalleryModel::setMenuChoice(int choice) {
    if (menuChoice_ == choice)
        return;
    menuChoice_ = choice;
    record(QStringLiteral("menu:%1").arg(choice));
    Q_EMIT stateChanged();
}

void ComponentGalleryModel::setWords(const QStringList& words) {
    if (words_ == words)
        return;
    words_ = words;
    record(QStringLiteral("words:%1").arg(words.join(QLatin1Char(','))));
    Q_EMIT stateChanged();
}

void ComponentGalleryModel::setWakeWords(const QStringList& words) {
    if (wakeWords_ == words)
        return;
    wakeWords_ = words;
    record(QStringLiteral("wake:%1").arg(words.join(QLatin1Char(','))));
    Q_EMIT stateChanged();
}

void ComponentGalleryModel::setScrimShown(bool shown) {
    if (scrimShown_ == shown)
        return;
    scrimShown_ = shown;
    record(QStringLiteral("scrim:%1").arg(shown ? QStringLiteral("an") : QStringLiteral("aus")));
    Q_EMIT stateChanged();
}

void ComponentGalleryModel::removeChip(const QString& chip) {
    if (!chips_.removeOne(chip))
        return;
    record(QStringLiteral("remove:") + chip);
    Q_EMIT stateChanged();
}

void ComponentGalleryModel::addChip(const QString& chip) {
    record(QStringLiteral("add:") + chip);
    if (chip.trimmed().isEmpty() || chips_.contains(chip))
        return;
    chips_.push_back(chip);
    Q_EMIT stateChanged();
}

void ComponentGalleryModel::startNoticeAction() {
    noticeBusy_ = !noticeBusy_;
    record(QStringLiteral("notice:action"));
    Q_EMIT stateChanged();
}

} // namespace zv
