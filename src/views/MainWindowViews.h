#pragma once
// The view models the main window and what it shows read, handed to the window as one object:
// the window is made with one property for them all, not one required property for each (each
// costs a lookup, a write and a check of the window's required properties as it is made). The
// application object makes them with their stores; the window reads them and hands them on to
// its pages and layers.

#include "components/ConfirmModalModel.h"
#include "components/MainShortcutFieldModel.h"
#include "components/SettingMarks.h"
#include "views/AccountMessagePresenter.h"
#include "views/AccountPageModel.h"
#include "views/ActivationModel.h"
#include "views/AnnouncementBannerModel.h"
#include "views/AppBlockedOverlayModel.h"
#include "views/CommandReferenceModel.h"
#include "views/DictationModePageModel.h"
#include "views/DictionaryPageModel.h"
#include "views/LiveTranslationModel.h"
#include "views/MainWindowModel.h"
#include "views/ModeStage.h"
#include "views/ReplacementsPageModel.h"
#include "views/StylePageModels.h"
#include "views/module-setup/ModuleSetupPresenter.h"
#include "views/onboarding/OnboardingFlowModel.h"
#include "views/settings/ModuleSettingsModel.h"
#include "views/settings/SettingsViewModels.h"
#include "views/start/HeroModel.h"
#include "views/start/StartPageModel.h"
#include "views/textmodules/TextModuleEditorModel.h"
#include "views/textmodules/TextModuleLibraryModel.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace zv {

class MainWindowViews : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the application object hands the main window its views' models")
    Q_PROPERTY(zv::MainWindowModel* model READ model CONSTANT FINAL)
    Q_PROPERTY(zv::ConfirmModalModel* confirm READ confirm CONSTANT FINAL)
    Q_PROPERTY(zv::SettingsViewModels* settingsViews READ settingsViews CONSTANT FINAL)
    Q_PROPERTY(zv::SettingMarks* marks READ marks CONSTANT FINAL)
    Q_PROPERTY(zv::WritingStyleModel* writingStyle READ writingStyle CONSTANT FINAL)
    Q_PROPERTY(zv::EnhancementModel* enhancement READ enhancement CONSTANT FINAL)
    Q_PROPERTY(zv::DictionaryPageModel* dictionary READ dictionary CONSTANT FINAL)
    Q_PROPERTY(zv::ReplacementsPageModel* replacements READ replacements CONSTANT FINAL)
    Q_PROPERTY(zv::TextModuleLibraryModel* textModules READ textModules CONSTANT FINAL)
    Q_PROPERTY(zv::DictationModePageModel* dictationMode READ dictationMode CONSTANT FINAL)
    Q_PROPERTY(zv::ModeStagePreviews* stagePreviews READ stagePreviews CONSTANT FINAL)
    Q_PROPERTY(zv::AccountPageModel* account READ account CONSTANT FINAL)
    Q_PROPERTY(zv::LiveTranslationModel* translation READ translation CONSTANT FINAL)
    Q_PROPERTY(zv::CommandReferenceModel* commands READ commands CONSTANT FINAL)
    Q_PROPERTY(zv::ModuleViews* modules READ modules CONSTANT FINAL)
    Q_PROPERTY(zv::ModuleSetupPresenter* moduleSetup READ moduleSetup CONSTANT FINAL)
    Q_PROPERTY(zv::AccountMessagePresenter* messages READ messages CONSTANT FINAL)
    Q_PROPERTY(zv::StartPageModel* start READ start CONSTANT FINAL)
    Q_PROPERTY(zv::HeroModel* hero READ hero CONSTANT FINAL)
    Q_PROPERTY(zv::AnnouncementBannerModel* announcementBanner READ announcementBanner CONSTANT FINAL)
    Q_PROPERTY(zv::TextModuleEditorModel* textModuleEditor READ textModuleEditor CONSTANT FINAL)
    Q_PROPERTY(zv::MainShortcutFields* shortcuts READ shortcuts CONSTANT FINAL)
    Q_PROPERTY(zv::OnboardingFlowModel* onboardingFlow READ onboardingFlow CONSTANT FINAL)
    Q_PROPERTY(zv::ActivationModel* activation READ activation CONSTANT FINAL)
    Q_PROPERTY(zv::AppBlockedOverlayModel* blocked READ blocked CONSTANT FINAL)

public:
    // Not owned: the application object keeps them, and this object, for as long as a window
    // may read them.
    struct Models {
        // The sidebar, the selected page, the settings layer and the notices above the pages.
        MainWindowModel* model = nullptr;
        // The pending confirmation, shown over everything as one modal card.
        ConfirmModalModel* confirm = nullptr;
        // The settings layer's and its pages' models.
        SettingsViewModels* settingsViews = nullptr;
        SettingMarks* marks = nullptr;
        WritingStyleModel* writingStyle = nullptr;
        EnhancementModel* enhancement = nullptr;
        DictionaryPageModel* dictionary = nullptr;
        ReplacementsPageModel* replacements = nullptr;
        TextModuleLibraryModel* textModules = nullptr;
        DictationModePageModel* dictationMode = nullptr;
        ModeStagePreviews* stagePreviews = nullptr;
        AccountPageModel* account = nullptr;
        LiveTranslationModel* translation = nullptr;
        CommandReferenceModel* commands = nullptr;
        // The content modules' settings pages and the slot of a module's setup card.
        ModuleViews* modules = nullptr;
        ModuleSetupPresenter* moduleSetup = nullptr;
        // What is laid over the window: an account message, an announcement or a module's setup.
        AccountMessagePresenter* messages = nullptr;
        StartPageModel* start = nullptr;
        HeroModel* hero = nullptr;
        AnnouncementBannerModel* announcementBanner = nullptr;
        // The editor of one text module, shown over the library while it is open.
        TextModuleEditorModel* textModuleEditor = nullptr;
        // The start page's shortcut fields; none where the window is made without them.
        MainShortcutFields* shortcuts = nullptr;
        // The first run's flow and the sign-in, shown while the root says so.
        OnboardingFlowModel* onboardingFlow = nullptr;
        ActivationModel* activation = nullptr;
        // The blocking card of an outdated version, over everything.
        AppBlockedOverlayModel* blocked = nullptr;
    };

    explicit MainWindowViews(const Models& models) : models_(models) {}

    MainWindowModel* model() const { return models_.model; }
    ConfirmModalModel* confirm() const { return models_.confirm; }
    SettingsViewModels* settingsViews() const { return models_.settingsViews; }
    SettingMarks* marks() const { return models_.marks; }
    WritingStyleModel* writingStyle() const { return models_.writingStyle; }
    EnhancementModel* enhancement() const { return models_.enhancement; }
    DictionaryPageModel* dictionary() const { return models_.dictionary; }
    ReplacementsPageModel* replacements() const { return models_.replacements; }
    TextModuleLibraryModel* textModules() const { return models_.textModules; }
    DictationModePageModel* dictationMode() const { return models_.dictationMode; }
    ModeStagePreviews* stagePreviews() const { return models_.stagePreviews; }
    AccountPageModel* account() const { return models_.account; }
    LiveTranslationModel* translation() const { return models_.translation; }
    CommandReferenceModel* commands() const { return models_.commands; }
    ModuleViews* modules() const { return models_.modules; }
    ModuleSetupPresenter* moduleSetup() const { return models_.moduleSetup; }
    AccountMessagePresenter* messages() const { return models_.messages; }
    StartPageModel* start() const { return models_.start; }
    HeroModel* hero() const { return models_.hero; }
    AnnouncementBannerModel* announcementBanner() const { return models_.announcementBanner; }
    TextModuleEditorModel* textModuleEditor() const { return models_.textModuleEditor; }
    MainShortcutFields* shortcuts() const { return models_.shortcuts; }
    OnboardingFlowModel* onboardingFlow() const { return models_.onboardingFlow; }
    ActivationModel* activation() const { return models_.activation; }
    AppBlockedOverlayModel* blocked() const { return models_.blocked; }

private:
    Models models_;
};

} // namespace zv
