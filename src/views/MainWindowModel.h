#pragma once
// The main window's state for its view: the sidebar's rows, the page to show, the top inset of the
// pages, the settings layer, the accessibility notice and the update row. It follows the router,
// the settings, the dictation pipeline and the updater, and changes the router only.

#include "stores/AppRouter.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <vector>

namespace zv {

class PermissionAccess;

class DictationPipeline;
class SettingsStore;
class UpdaterController;

// The pages of the main window: raw value, title (in the interface language) and icon.
QString toRaw(MainDestination destination);
std::optional<MainDestination> destinationFromRaw(const QString& raw);
QString destinationTitle(MainDestination destination);
QString destinationIcon(MainDestination destination);
// The sidebar's main list: without the two tester pages unless `isTester`; never `konto`.
std::vector<MainDestination> visibleDestinations(bool isTester);
// The sidebar's lower group.
std::vector<MainDestination> footerDestinations();

class MainWindowModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the application object makes the main window's model")
    // One entry per row: {destination, title, icon, active}.
    Q_PROPERTY(QVariantList mainRows READ mainRows NOTIFY rowsChanged FINAL)
    Q_PROPERTY(QVariantList footerRows READ footerRows NOTIFY rowsChanged FINAL)
    // The raw value of the selected page.
    Q_PROPERTY(QString page READ page NOTIFY pageChanged FINAL)
    // The space above a page's content: 24 below the accessibility notice, else 36 on the start
    // page and 60 on every other.
    Q_PROPERTY(double pageTopInset READ pageTopInset NOTIFY insetChanged FINAL)
    Q_PROPERTY(double noticeTopInset READ noticeTopInset NOTIFY insetChanged FINAL)
    Q_PROPERTY(bool settingsOpen READ settingsOpen NOTIFY settingsChanged FINAL)
    Q_PROPERTY(int settingsOpenCount READ settingsOpenCount NOTIFY settingsChanged FINAL)
    // The module whose page the settings layer shows; empty for the other categories.
    Q_PROPERTY(QString settingsModuleSlug READ settingsModuleSlug NOTIFY settingsChanged FINAL)
    Q_PROPERTY(bool needsAccessibility READ needsAccessibility NOTIFY needsAccessibilityChanged FINAL)
    Q_PROPERTY(QString accessibilityMessage READ accessibilityMessage CONSTANT FINAL)
    Q_PROPERTY(bool updateReady READ updateReady NOTIFY updateChanged FINAL)
    // "Version 1.2.3", empty without a known version.
    Q_PROPERTY(QString updateVersionLine READ updateVersionLine NOTIFY updateChanged FINAL)
    Q_PROPERTY(QString appDisplayName READ appDisplayName CONSTANT FINAL)
    // The command reference dialog is shown.
    Q_PROPERTY(
        bool commandReferenceShown READ commandReferenceShown NOTIFY commandReferenceShownChanged FINAL)

public:
    // `permissions` asks for the accessibility trust and opens the accessibility settings.
    MainWindowModel(AppRouter& router, SettingsStore& settings, DictationPipeline* controller,
                    UpdaterController* updater, QString appDisplayName, PermissionAccess& permissions);

    QVariantList mainRows() const;
    QVariantList footerRows() const;
    QString page() const { return toRaw(router_.selectedTab()); }
    double pageTopInset() const;
    double noticeTopInset() const;
    bool settingsOpen() const { return router_.settingsCategory().has_value(); }
    int settingsOpenCount() const { return static_cast<int>(router_.settingsOpenCount()); }
    QString settingsModuleSlug() const;
    bool needsAccessibility() const;
    QString accessibilityMessage() const;
    bool updateReady() const;
    QString updateVersionLine() const;
    QString appDisplayName() const { return appDisplayName_; }
    bool commandReferenceShown() const { return commandReferenceShown_; }

    // Selects a page by its raw value; an unknown value changes nothing.
    Q_INVOKABLE void select(const QString& destination);
    // The settings row and the pages' action: count up, then the category ("allgemein").
    Q_INVOKABLE void openSettings();
    Q_INVOKABLE void closeSettings();
    // A page's request to show another category of the open settings ("audioEingang", "tester", …).
    Q_INVOKABLE void showSettingsCategory(const QString& category);
    // What any page calls to show every voice command; the dialog's close and the dimmed area
    // hide it.
    Q_INVOKABLE void openCommandReference() { setCommandReferenceShown(true); }
    Q_INVOKABLE void closeCommandReference() { setCommandReferenceShown(false); }
    Q_INVOKABLE void openAccessibilitySettings();
    Q_INVOKABLE void installReadyUpdate();
    // Keeps the selection on a page the sidebar shows: otherwise the settings layer closes and
    // the start page shows. Runs when the window comes on screen, when the tester interface
    // changes and when the selected page changes.
    Q_INVOKABLE void ensureReachableSelection();
    // Keeps the top padding of the page `loader` shows at the page inset as the inset changes (a
    // page is made with the inset it opens at), for as long as the loader lives.
    Q_INVOKABLE void keepPageInset(QQuickItem* loader);

Q_SIGNALS:
    void rowsChanged();
    void pageChanged();
    void insetChanged();
    void settingsChanged();
    void needsAccessibilityChanged();
    void updateChanged();
    void commandReferenceShownChanged();

private:
    QVariantList rows(const std::vector<MainDestination>& destinations) const;
    // The rows of both lists as last made, for the tester interface and the selection they were
    // made for: every window that opens reads them, and they change only with those two.
    struct KeptRows {
        bool tester = false;
        MainDestination selected = MainDestination::start;
        QVariantList main;
        QVariantList footer;
    };
    const KeptRows& keptRows() const;
    void setCommandReferenceShown(bool shown) {
        if (commandReferenceShown_ == shown)
            return;
        commandReferenceShown_ = shown;
        Q_EMIT commandReferenceShownChanged();
    }

    AppRouter& router_;
    SettingsStore& settings_;
    QPointer<DictationPipeline> controller_;
    QPointer<UpdaterController> updater_;
    QString appDisplayName_;
    PermissionAccess& permissions_;
    bool commandReferenceShown_ = false;
    mutable std::optional<KeptRows> keptRows_;
};

} // namespace zv
