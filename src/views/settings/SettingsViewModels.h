#pragma once
// The view models of the settings layer and its pages, handed to the main window as one object.
// The application object makes them with their stores and platform hooks; the pages read them.

#include "components/LanguagePicker.h"
#include "components/MainShortcutFieldModel.h"
#include "components/SettingMarks.h"
#include "views/settings/AgentModusPageModel.h"
#include "views/settings/AudioInputPageModel.h"
#include "views/settings/GeneralPageModel.h"
#include "views/settings/PrivacyPageModel.h"
#include "views/settings/SettingsLayerModel.h"
#include "views/settings/StartVisibilityModel.h"
#include "views/settings/TesterPageModel.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace zv {

class SettingsViewModels : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the application object makes the settings views' models")
    Q_PROPERTY(zv::SettingsLayerModel* layer READ layer CONSTANT)
    Q_PROPERTY(zv::StartVisibilityModel* startVisibility READ startVisibility CONSTANT)
    Q_PROPERTY(zv::PrivacyPageModel* privacy READ privacy CONSTANT)
    Q_PROPERTY(zv::PermissionsModel* permissions READ permissions CONSTANT)
    Q_PROPERTY(zv::GeneralPageModel* general READ general CONSTANT)
    Q_PROPERTY(zv::AudioInputPageModel* audioInput READ audioInput CONSTANT)
    Q_PROPERTY(zv::MainShortcutFields* shortcuts READ shortcuts CONSTANT)
    Q_PROPERTY(zv::LanguageSelectorModel* languages READ languages CONSTANT)
    Q_PROPERTY(zv::SettingMarks* marks READ marks CONSTANT)
    Q_PROPERTY(zv::TesterPageModel* tester READ tester CONSTANT)
    Q_PROPERTY(zv::AgentModusPageModel* agent READ agent CONSTANT)

public:
    struct Parts {
        std::unique_ptr<SettingsLayerActions> layerActions;
        std::unique_ptr<SettingsLayerModel> layer;
        std::unique_ptr<StartVisibilityModel> startVisibility;
        std::unique_ptr<PrivacyPageModel> privacy;
        std::unique_ptr<PermissionsModel> permissions;
        std::unique_ptr<GeneralPageModel> general;
        std::unique_ptr<AudioInputPageModel> audioInput;
        MainShortcutFields* shortcuts = nullptr;
        LanguageSelectorModel* languages = nullptr;
        SettingMarks* marks = nullptr;
        std::unique_ptr<TesterPageModel> tester;
        std::unique_ptr<AgentModusPageModel> agent;
    };

    explicit SettingsViewModels(Parts parts) : parts_(std::move(parts)) {}

    SettingsLayerModel* layer() const { return parts_.layer.get(); }
    StartVisibilityModel* startVisibility() const { return parts_.startVisibility.get(); }
    PrivacyPageModel* privacy() const { return parts_.privacy.get(); }
    PermissionsModel* permissions() const { return parts_.permissions.get(); }
    GeneralPageModel* general() const { return parts_.general.get(); }
    AudioInputPageModel* audioInput() const { return parts_.audioInput.get(); }
    MainShortcutFields* shortcuts() const { return parts_.shortcuts; }
    LanguageSelectorModel* languages() const { return parts_.languages; }
    SettingMarks* marks() const { return parts_.marks; }
    // The required properties of a settings view file (the layer, its pages and their rows);
    // none for a file that is not one of them.
    std::optional<QVariantMap> viewProperties(const QString& viewFile) const;
    TesterPageModel* tester() const { return parts_.tester.get(); }
    AgentModusPageModel* agent() const { return parts_.agent.get(); }

    // The program became active: the pages that show platform state read it again.
    void applicationDidBecomeActive() {
        parts_.startVisibility->refresh();
        parts_.permissions->refreshStatus();
        if (pageShown_ == QLatin1String("audioEingang"))
            parts_.audioInput->refreshDevices();
    }
    // Which page is on screen ("" for none), for the refresh on activation.
    Q_INVOKABLE void setShownPage(const QString& page) { pageShown_ = page; }

private:
    Parts parts_;
    QString pageShown_;
};

} // namespace zv
