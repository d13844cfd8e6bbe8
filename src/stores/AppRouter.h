#pragma once
// Where the main window should go: the page, the settings layer and its category, and the latest
// request to set up a content module. Writers outside the window set it; the window follows.

#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>
#include <variant>

namespace zv {

// The pages of the main window; views show them, so they are known to the meta-object system.
namespace navigation {
Q_NAMESPACE
enum class MainDestination {
    start,
    diktatmodus,
    schreibstil,
    veredelung,
    woerterbuch,
    ersetzungen,
    textbausteine,
    uebersetzung,
    konto
};
Q_ENUM_NS(MainDestination)
} // namespace navigation
using navigation::MainDestination;

struct SettingsCategory {
    Q_GADGET
    Q_PROPERTY(Kind kind MEMBER kind)
    Q_PROPERTY(QString moduleSlug MEMBER moduleSlug)
public:
    enum class Kind {
        module,
        allgemein,
        audioEingang,
        startSichtbarkeit,
        datenschutzBackup,
        agentModus,
        tester
    };
    Q_ENUM(Kind)
    Kind kind = Kind::allgemein;
    QString moduleSlug; // only for Kind::module
    bool operator==(const SettingsCategory&) const = default;
};

class AppRouter : public QObject {
    Q_OBJECT
    Q_PROPERTY(zv::navigation::MainDestination selectedTab READ selectedTab WRITE setSelectedTab NOTIFY
                   selectedTabChanged)
    Q_PROPERTY(std::optional<zv::SettingsCategory> settingsCategory READ settingsCategory WRITE
                   setSettingsCategory NOTIFY settingsCategoryChanged)
    Q_PROPERTY(qint64 settingsOpenCount READ settingsOpenCount NOTIFY settingsOpenCountChanged)
    Q_PROPERTY(std::optional<zv::AppRouter::ModuleSetupRequest> moduleSetupRequest READ moduleSetupRequest
                   NOTIFY moduleSetupRequestChanged)
public:
    struct ModuleSetupRequest {
        QString slug;
        bool withWelcome = true;
        QUuid id;
        bool operator==(const ModuleSetupRequest&) const = default;
    };

    MainDestination selectedTab() const { return selectedTab_; }
    const std::optional<SettingsCategory>& settingsCategory() const { return settingsCategory_; }
    qint64 settingsOpenCount() const { return settingsOpenCount_; }
    const std::optional<ModuleSetupRequest>& moduleSetupRequest() const { return moduleSetupRequest_; }

    void setSelectedTab(MainDestination tab) {
        if (selectedTab_ == tab)
            return;
        selectedTab_ = tab;
        Q_EMIT selectedTabChanged();
    }
    void setSettingsCategory(std::optional<SettingsCategory> category) {
        if (settingsCategory_ == category)
            return;
        settingsCategory_ = std::move(category);
        Q_EMIT settingsCategoryChanged();
    }

    // The three navigation actions; the caller brings the main window to the front afterwards.
    void showPage(MainDestination page) {
        setSettingsCategory(std::nullopt);
        setSelectedTab(page);
    }
    void openSettings(SettingsCategory category) {
        ++settingsOpenCount_;
        Q_EMIT settingsOpenCountChanged();
        setSettingsCategory(std::move(category));
    }
    void setUpModule(const QString& slug) { requestModuleSetup(slug, true); }
    // A new request (a new id) for the setup card of the module `slug`.
    void requestModuleSetup(const QString& slug, bool withWelcome) {
        moduleSetupRequest_ = ModuleSetupRequest{slug, withWelcome, QUuid::createUuid()};
        Q_EMIT moduleSetupRequestChanged();
    }
    // The card of the request was closed.
    void clearModuleSetupRequest() {
        if (!moduleSetupRequest_)
            return;
        moduleSetupRequest_.reset();
        Q_EMIT moduleSetupRequestChanged();
    }

Q_SIGNALS:
    void selectedTabChanged();
    void settingsCategoryChanged();
    void settingsOpenCountChanged();
    void moduleSetupRequestChanged();

private:
    MainDestination selectedTab_ = MainDestination::start;
    std::optional<SettingsCategory> settingsCategory_;
    qint64 settingsOpenCount_ = 0;
    std::optional<ModuleSetupRequest> moduleSetupRequest_;
};

} // namespace zv
