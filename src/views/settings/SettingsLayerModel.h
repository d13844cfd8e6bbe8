#pragma once
// The settings layer over the main window: the category it shows, its sidebar (the way back, the
// categories, the content modules, the tester entry and the two footer rows) and which page the
// category stands for. The layer starts on the category the router asks for; a sidebar click
// changes only the layer's own category. Every request to open the settings (the router's open
// count) starts it afresh on the requested category.

#include "stores/AppRouter.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <vector>

namespace zv {

class DictationPipeline;
class FormPanelSeam;
class SettingsStore;

// "allgemein", …, "tester"; "module:" and the slug for a module page.
QString categoryId(const SettingsCategory& category);
std::optional<SettingsCategory> categoryFromId(const QString& id);
// The localized title; empty for the module case (its rows show the module's own name).
QString categoryTitle(SettingsCategory::Kind kind);
// The icon's image name.
QString categoryIcon(SettingsCategory::Kind kind);
// The category rows of the sidebar, in their fixed order (start and visibility before audio).
std::vector<SettingsCategory::Kind> sidebarCategoryOrder();
// The space below the footer rows: max(0, s × h + 60 + 36 − 62 − 24) with the size and line
// height of the screen-title text style (47.2).
double settingsSidebarBottomInset();

// The page the layer shows for a category: "allgemein", "audioEingang", "startSichtbarkeit",
// "datenschutzBackup", "agentModus", "tester", "module"; empty for a module slug the catalogue
// lacks. Without the tester entitlement the tester category shows the general page.
QString settingsPageFor(const SettingsCategory& category, bool isTesterEntitled);

// What the layer's feedback and help buttons ask of the application.
class SettingsLayerActions {
public:
    virtual ~SettingsLayerActions() = default;
    // Whether the dictation pipeline is idle.
    virtual bool dictationIdle() const = 0;
    // Shows the feedback panel in the settings context.
    virtual void showFeedback() = 0;
    // Opens the support page in the browser; false when no address can be formed.
    virtual bool openSupportPage() = 0;
};

// The layer's actions on the dictation pipeline and the forms while they live, and the support
// page under the service's web base in the interface's language.
class DictationSettingsLayerActions final : public SettingsLayerActions {
public:
    // `webPathPrefix` is the language part of the web site's paths for the interface language the
    // program runs in ("/en/" or "/"): a language chosen for the next start changes it then.
    DictationSettingsLayerActions(DictationPipeline* controller, FormPanelSeam* forms, QUrl webBase,
                                  QString webPathPrefix);

    bool dictationIdle() const override;
    void showFeedback() override;
    bool openSupportPage() override;

private:
    QPointer<DictationPipeline> controller_;
    FormPanelSeam* forms_;
    QUrl webBase_;
    QString webPathPrefix_;
};

class SettingsLayerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the application object makes the settings layer's model")
    Q_PROPERTY(QString category READ category NOTIFY categoryChanged)
    // One entry per sidebar row below the back row: {id, title, icon, active, group} with group
    // "category", "module" or "tester".
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
    // The same rows, split into the category rows and the group below them (modules, tester).
    Q_PROPERTY(QVariantList categoryRows READ categoryRows NOTIFY rowsChanged)
    Q_PROPERTY(QVariantList moduleRows READ moduleRows NOTIFY rowsChanged)
    Q_PROPERTY(QString page READ page NOTIFY categoryChanged)
    // The slug of the shown module page; empty otherwise.
    Q_PROPERTY(QString moduleSlug READ moduleSlug NOTIFY categoryChanged)
    Q_PROPERTY(double bottomInset READ bottomInset CONSTANT)

public:
    SettingsLayerModel(AppRouter& router, SettingsStore& settings, SettingsLayerActions& actions);

    QString category() const { return categoryId(category_); }
    const SettingsCategory& currentCategory() const { return category_; }
    QVariantList rows() const;
    QVariantList categoryRows() const { return rowsOf(true); }
    QVariantList moduleRows() const { return rowsOf(false); }
    QString page() const;
    QString moduleSlug() const;
    double bottomInset() const { return settingsSidebarBottomInset(); }

    // The layer came on screen: it starts on the router's requested category.
    Q_INVOKABLE void begin();
    // A sidebar row or a page's `onOpenCategory`: shows that category; an unknown id changes nothing.
    Q_INVOKABLE void select(const QString& id);
    // The back row: the router's request is cleared and the main window removes the layer.
    Q_INVOKABLE void back();
    // "Rückmeldung senden": only while the dictation pipeline is idle.
    Q_INVOKABLE void sendFeedback();
    // "Hilfe & Kontakt".
    Q_INVOKABLE void openHelp();

Q_SIGNALS:
    void categoryChanged();
    void rowsChanged();

private:
    void setCategory(SettingsCategory category);
    QVariantList rowsOf(bool categories) const;

    AppRouter& router_;
    SettingsStore& settings_;
    SettingsLayerActions& actions_;
    SettingsCategory category_;
};

} // namespace zv
