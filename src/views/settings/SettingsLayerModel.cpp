#include "views/settings/SettingsLayerModel.h"

#include "components/Links.h"
#include "components/TextStyle.h"
#include "controller/ControllerSeams.h"
#include "controller/DictationPipeline.h"
#include "foundation/AppInfo.h"
#include "models/ContentModule.h"
#include "models/WebSite.h"
#include "models/ZVIcon.h"
#include "stores/SettingsStore.h"

#include <algorithm>

namespace zv {

namespace detail_SettingsLayerModel {

using Kind = SettingsCategory::Kind;

QString rawKind(Kind kind) {
    switch (kind) {
    case Kind::module:
        return QStringLiteral("module");
    case Kind::allgemein:
        return QStringLiteral("allgemein");
    case Kind::audioEingang:
        return QStringLiteral("audioEingang");
    case Kind::startSichtbarkeit:
        return QStringLiteral("startSichtbarkeit");
    case Kind::datenschutzBackup:
        return QStringLiteral("datenschutzBackup");
    case Kind::agentModus:
        return QStringLiteral("agentModus");
    case Kind::tester:
        return QStringLiteral("tester");
    }
    return {};
}

constexpr Kind kAllKinds[] = {Kind::allgemein,         Kind::audioEingang, Kind::startSichtbarkeit,
                              Kind::datenschutzBackup, Kind::agentModus,   Kind::tester};

QVariantMap row(const QString& id, const QString& title, const QString& icon, bool active,
                const QString& group) {
    return QVariantMap{{QStringLiteral("id"), id},
                       {QStringLiteral("title"), title},
                       {QStringLiteral("icon"), icon},
                       {QStringLiteral("active"), active},
                       {QStringLiteral("group"), group}};
}

} // namespace detail_SettingsLayerModel

QString categoryId(const SettingsCategory& category) {
    if (category.kind == SettingsCategory::Kind::module)
        return QStringLiteral("module:") + category.moduleSlug;
    return detail_SettingsLayerModel::rawKind(category.kind);
}

std::optional<SettingsCategory> categoryFromId(const QString& id) {
    using namespace detail_SettingsLayerModel;
    if (id.startsWith(QLatin1String("module:")))
        return SettingsCategory{Kind::module, id.mid(7)};
    for (const Kind kind : kAllKinds) {
        if (rawKind(kind) == id)
            return SettingsCategory{kind, {}};
    }
    return std::nullopt;
}

QString categoryTitle(SettingsCategory::Kind kind) {
    using Kind = SettingsCategory::Kind;
    switch (kind) {
    case Kind::allgemein:
        return QObject::tr("Allgemein");
    case Kind::audioEingang:
        return QObject::tr("Audio-Eingang");
    case Kind::startSichtbarkeit:
        return QObject::tr("Start & Sichtbarkeit");
    case Kind::datenschutzBackup:
        return QObject::tr("Daten & Privatsphäre");
    case Kind::agentModus:
        return QObject::tr("Agent-Modus");
    case Kind::tester:
        return QObject::tr("Tester · intern");
    case Kind::module:
        return {};
    }
    return {};
}

QString categoryIcon(SettingsCategory::Kind kind) {
    using Kind = SettingsCategory::Kind;
    switch (kind) {
    case Kind::allgemein:
        return toRaw(ZVIcon::faders);
    case Kind::audioEingang:
        return toRaw(ZVIcon::mic);
    case Kind::startSichtbarkeit:
        return toRaw(ZVIcon::window);
    case Kind::datenschutzBackup:
        return toRaw(ZVIcon::lock);
    case Kind::agentModus:
        return toRaw(ZVIcon::chats);
    case Kind::tester:
        return toRaw(ZVIcon::flask);
    case Kind::module:
        return toRaw(ZVIcon::info);
    }
    return {};
}

std::vector<SettingsCategory::Kind> sidebarCategoryOrder() {
    using Kind = SettingsCategory::Kind;
    return {Kind::allgemein, Kind::startSichtbarkeit, Kind::audioEingang, Kind::datenschutzBackup,
            Kind::agentModus};
}

double settingsSidebarBottomInset() {
    const ZVTextStyle style = ZVTextStyle::screenTitle();
    return std::max(0.0, style.size() * style.lineHeight() + 60 + 36 - 62 - 24);
}

QString settingsPageFor(const SettingsCategory& category, bool isTesterEntitled) {
    using Kind = SettingsCategory::Kind;
    switch (category.kind) {
    case Kind::module:
        return ContentModule::find(category.moduleSlug) ? QStringLiteral("module") : QString();
    case Kind::tester:
        return isTesterEntitled ? QStringLiteral("tester") : QStringLiteral("allgemein");
    default:
        return detail_SettingsLayerModel::rawKind(category.kind);
    }
}

SettingsLayerModel::SettingsLayerModel(AppRouter& router, SettingsStore& settings,
                                       SettingsLayerActions& actions)
    : router_(router), settings_(settings), actions_(actions) {
    // A new request while the layer is open starts it again on the requested category: the count
    // rises first, then the category is set.
    connect(&router_, &AppRouter::settingsOpenCountChanged, this, &SettingsLayerModel::begin);
    connect(&router_, &AppRouter::settingsCategoryChanged, this, &SettingsLayerModel::begin);
    connect(&settings_, &SettingsStore::testerEntitledChanged, this, [this] {
        Q_EMIT rowsChanged();
        Q_EMIT categoryChanged();
    });
}

QVariantList SettingsLayerModel::rows() const {
    using namespace detail_SettingsLayerModel;
    QVariantList list;
    for (const Kind kind : sidebarCategoryOrder()) {
        const SettingsCategory category{kind, {}};
        list.push_back(row(categoryId(category), categoryTitle(kind), categoryIcon(kind),
                           category_ == category, QStringLiteral("category")));
    }
    for (const ContentModule& module : ContentModule::all()) {
        const SettingsCategory category{Kind::module, module.slug};
        list.push_back(row(categoryId(category), module.displayName, toRaw(module.icon),
                           category_ == category, QStringLiteral("module")));
    }
    if (settings_.testerEntitled()) {
        const SettingsCategory tester{Kind::tester, {}};
        list.push_back(row(categoryId(tester), categoryTitle(Kind::tester), categoryIcon(Kind::tester),
                           category_ == tester, QStringLiteral("tester")));
    }
    return list;
}

QVariantList SettingsLayerModel::rowsOf(bool categories) const {
    QVariantList list;
    for (const QVariant& row : rows()) {
        if ((row.toMap().value(QStringLiteral("group")).toString() == QLatin1String("category")) ==
            categories)
            list.push_back(row);
    }
    return list;
}

QString SettingsLayerModel::page() const {
    return settingsPageFor(category_, settings_.testerEntitled());
}

QString SettingsLayerModel::moduleSlug() const {
    return page() == QLatin1String("module") ? category_.moduleSlug : QString();
}

void SettingsLayerModel::begin() {
    if (const std::optional<SettingsCategory>& requested = router_.settingsCategory())
        setCategory(*requested);
}

void SettingsLayerModel::select(const QString& id) {
    if (const std::optional<SettingsCategory> category = categoryFromId(id))
        setCategory(*category);
}

void SettingsLayerModel::back() {
    router_.setSettingsCategory(std::nullopt);
}

void SettingsLayerModel::sendFeedback() {
    if (!actions_.dictationIdle())
        return;
    actions_.showFeedback();
}

void SettingsLayerModel::openHelp() {
    (void)actions_.openSupportPage();
}

void SettingsLayerModel::setCategory(SettingsCategory category) {
    if (category_ == category)
        return;
    category_ = std::move(category);
    Q_EMIT categoryChanged();
    Q_EMIT rowsChanged();
}

DictationSettingsLayerActions::DictationSettingsLayerActions(DictationPipeline* controller,
                                                             FormPanelSeam* forms, QUrl webBase,
                                                             QString webPathPrefix)
    : controller_(controller), forms_(forms), webBase_(std::move(webBase)),
      webPathPrefix_(std::move(webPathPrefix)) {}

bool DictationSettingsLayerActions::dictationIdle() const {
    return controller_ && controller_->isIdle();
}

void DictationSettingsLayerActions::showFeedback() {
    if (forms_)
        forms_->showFeedback(FeedbackContext::Settings);
}

// The support page on the web site, with this version and the system's; an address only from the
// https base setting, opened through the one link handler.
bool DictationSettingsLayerActions::openSupportPage() {
    const AppInfo& info = AppInfo::current();
    const std::optional<QUrl> url =
        supportPageURL(webBase_, webPathPrefix_, info.shortVersion, systemVersionTriple(info.osVersion));
    if (!url)
        return false;
    (void)ZVLinks().activate(url->toString(QUrl::FullyEncoded));
    return true;
}

} // namespace zv
