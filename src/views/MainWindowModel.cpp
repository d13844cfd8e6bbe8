#include "views/MainWindowModel.h"

#include "shell/PrivacyPanes.h"

#include "controller/DictationPipeline.h"
#include "shell/UpdaterController.h"
#include "stores/SettingsStore.h"

#include <QCoreApplication>
#include <QMetaEnum>
#include <QVariantMap>

namespace zv {

namespace detail_MainWindowModel {

QString tr(const char* text) {
    return QCoreApplication::translate("MainWindow", text);
}

} // namespace detail_MainWindowModel

QString toRaw(MainDestination destination) {
    return QString::fromLatin1(
        QMetaEnum::fromType<MainDestination>().valueToKey(static_cast<int>(destination)));
}

std::optional<MainDestination> destinationFromRaw(const QString& raw) {
    const QMetaEnum meta = QMetaEnum::fromType<MainDestination>();
    for (int i = 0; i < meta.keyCount(); ++i) {
        if (raw == QLatin1String(meta.key(i)))
            return static_cast<MainDestination>(meta.value(i));
    }
    return std::nullopt;
}

QString destinationTitle(MainDestination destination) {
    using detail_MainWindowModel::tr;
    switch (destination) {
    case MainDestination::start:
        return QCoreApplication::translate("MainWindow", "Home");
    case MainDestination::diktatmodus:
        return QCoreApplication::translate("MainWindow", "Diktat-Modus");
    case MainDestination::schreibstil:
        return QCoreApplication::translate("MainWindow", "Schreibstil");
    case MainDestination::veredelung:
        return QCoreApplication::translate("MainWindow", "Veredelung");
    case MainDestination::woerterbuch:
        return QCoreApplication::translate("MainWindow", "Wörterbuch");
    case MainDestination::ersetzungen:
        return QCoreApplication::translate("MainWindow", "Ersetzungen");
    case MainDestination::textbausteine:
        return QCoreApplication::translate("MainWindow", "Textbausteine");
    case MainDestination::uebersetzung:
        return QCoreApplication::translate("MainWindow", "Live-Übersetzung");
    case MainDestination::konto:
        return QCoreApplication::translate("MainWindow", "Konto");
    }
    return {};
}

QString destinationIcon(MainDestination destination) {
    switch (destination) {
    case MainDestination::start:
        return QStringLiteral("zv-voice");
    case MainDestination::diktatmodus:
        return QStringLiteral("zv-lines");
    case MainDestination::schreibstil:
        return QStringLiteral("zv-text-aa");
    case MainDestination::veredelung:
        return QStringLiteral("zv-faders");
    case MainDestination::woerterbuch:
        return QStringLiteral("zv-book");
    case MainDestination::ersetzungen:
        return QStringLiteral("zv-swap");
    case MainDestination::textbausteine:
        return QStringLiteral("zv-document");
    case MainDestination::uebersetzung:
        return QStringLiteral("zv-translate");
    case MainDestination::konto:
        return QStringLiteral("zv-user");
    }
    return {};
}

std::vector<MainDestination> visibleDestinations(bool isTester) {
    std::vector<MainDestination> list;
    for (const MainDestination d :
         {MainDestination::start, MainDestination::diktatmodus, MainDestination::schreibstil,
          MainDestination::veredelung, MainDestination::woerterbuch, MainDestination::ersetzungen,
          MainDestination::textbausteine, MainDestination::uebersetzung}) {
        const bool testerOnly = d == MainDestination::schreibstil || d == MainDestination::veredelung;
        if (!testerOnly || isTester)
            list.push_back(d);
    }
    return list;
}

std::vector<MainDestination> footerDestinations() {
    return {MainDestination::konto};
}

MainWindowModel::MainWindowModel(AppRouter& router, SettingsStore& settings, DictationPipeline* controller,
                                 UpdaterController* updater, QString appDisplayName,
                                 PermissionAccess& permissions)
    : router_(router), settings_(settings), controller_(controller), updater_(updater),
      appDisplayName_(std::move(appDisplayName)), permissions_(permissions) {
    // The rows stay as they are when the selection moves (the sidebar marks the active row from
    // `page`): rebuilding them would replace the row being clicked while its click is handled.
    connect(&router_, &AppRouter::selectedTabChanged, this, [this] {
        Q_EMIT pageChanged();
        Q_EMIT insetChanged();
        ensureReachableSelection();
    });
    connect(&router_, &AppRouter::settingsCategoryChanged, this, &MainWindowModel::settingsChanged);
    connect(&router_, &AppRouter::settingsOpenCountChanged, this, &MainWindowModel::settingsChanged);
    connect(&settings_, &SettingsStore::testerUIActiveChanged, this, [this] {
        Q_EMIT rowsChanged();
        ensureReachableSelection();
    });
    if (controller_) {
        connect(controller_, &DictationPipeline::needsAccessibilityChanged, this, [this] {
            Q_EMIT needsAccessibilityChanged();
            Q_EMIT insetChanged();
        });
    }
    if (updater_) {
        connect(updater_, &UpdaterController::updateReadyChanged, this, &MainWindowModel::updateChanged);
        connect(updater_, &UpdaterController::readyVersionChanged, this, &MainWindowModel::updateChanged);
    }
}

QVariantList MainWindowModel::rows(const std::vector<MainDestination>& destinations) const {
    QVariantList list;
    for (const MainDestination d : destinations) {
        list.push_back(QVariantMap{{QStringLiteral("destination"), toRaw(d)},
                                   {QStringLiteral("title"), destinationTitle(d)},
                                   {QStringLiteral("icon"), destinationIcon(d)},
                                   {QStringLiteral("active"), router_.selectedTab() == d}});
    }
    return list;
}

const MainWindowModel::KeptRows& MainWindowModel::keptRows() const {
    const bool tester = settings_.testerUIActive();
    const MainDestination selected = router_.selectedTab();
    if (!keptRows_ || keptRows_->tester != tester || keptRows_->selected != selected)
        keptRows_ = KeptRows{tester, selected, rows(visibleDestinations(tester)), rows(footerDestinations())};
    return *keptRows_;
}

QVariantList MainWindowModel::mainRows() const {
    return keptRows().main;
}

QVariantList MainWindowModel::footerRows() const {
    return keptRows().footer;
}

double MainWindowModel::pageTopInset() const {
    if (needsAccessibility())
        return 24;
    return noticeTopInset();
}

double MainWindowModel::noticeTopInset() const {
    return router_.selectedTab() == MainDestination::start ? 36 : 60;
}

bool MainWindowModel::needsAccessibility() const {
    return controller_ && controller_->needsAccessibility();
}

QString MainWindowModel::accessibilityMessage() const {
    return QCoreApplication::translate(
               "MainWindow",
               "Diktat-Kürzel inaktiv: %1 kann die Tastatur nur in einer X11-Sitzung abhören. Melde dich "
               "mit einer X11-Sitzung an; %1 versucht es von selbst erneut.")
        .arg(appDisplayName_);
}

bool MainWindowModel::updateReady() const {
    return updater_ && updater_->updateReady();
}

QString MainWindowModel::updateVersionLine() const {
    if (!updater_ || !updater_->readyVersion())
        return {};
    return QCoreApplication::translate("MainWindow", "Version %1").arg(*updater_->readyVersion());
}

void MainWindowModel::select(const QString& destination) {
    if (const auto d = destinationFromRaw(destination))
        router_.setSelectedTab(*d);
}

void MainWindowModel::openSettings() {
    router_.openSettings(SettingsCategory{});
}

QString MainWindowModel::settingsModuleSlug() const {
    const auto& category = router_.settingsCategory();
    return category && category->kind == SettingsCategory::Kind::module ? category->moduleSlug : QString();
}

void MainWindowModel::showSettingsCategory(const QString& category) {
    const QMetaEnum kinds = QMetaEnum::fromType<SettingsCategory::Kind>();
    bool ok = false;
    const int kind = kinds.keyToValue(category.toLatin1().constData(), &ok);
    if (!ok || SettingsCategory::Kind(kind) == SettingsCategory::Kind::module)
        return;
    router_.setSettingsCategory(SettingsCategory{SettingsCategory::Kind(kind), {}});
}

void MainWindowModel::closeSettings() {
    router_.setSettingsCategory(std::nullopt);
}

void MainWindowModel::openAccessibilitySettings() {
    permissions_.requestAccessibility();
}

void MainWindowModel::installReadyUpdate() {
    if (updater_)
        updater_->installReadyUpdate();
}

void MainWindowModel::keepPageInset(QQuickItem* loader) {
    if (!loader)
        return;
    connect(this, &MainWindowModel::insetChanged, loader, [this, loader] {
        if (QObject* page = loader->property("item").value<QObject*>())
            page->setProperty("topPadding", pageTopInset());
    });
}

void MainWindowModel::ensureReachableSelection() {
    const MainDestination selected = router_.selectedTab();
    for (const MainDestination d : visibleDestinations(settings_.testerUIActive())) {
        if (d == selected)
            return;
    }
    if (selected == MainDestination::konto)
        return;
    router_.setSettingsCategory(std::nullopt);
    router_.setSelectedTab(MainDestination::start);
}

} // namespace zv
