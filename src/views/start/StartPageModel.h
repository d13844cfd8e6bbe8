#pragma once
// The start page's history: one flat list of rows for the page's single list view (dictations and
// kept recordings by day, the day as the section), the statistics line, the search, the
// selection with its bulk delete, the notices, the row menu, and every row action with its
// confirmation. It reads the history store and its recovery list and changes them only through
// their operations. Main thread only.

#include "components/HistoryRowData.h"
#include "history/HistoryStore.h"
#include "views/start/HistoryComparison.h"
#include "views/start/HistoryGrouping.h"
#include "views/start/HistoryListUIState.h"
#include "views/start/RecordingPlayback.h"

#include <QAbstractListModel>
#include <QFont>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

namespace zv {

class AccountStore;
class AnnouncementService;
class AppCompatibilityGate;
class ConfirmCenter;
class NoticeReport;
class Pasteboard;
class SavePanel;
class SettingsStore;
class UserDefaults;

class StartPageModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the application object makes the start page's model")
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged FINAL)
    Q_PROPERTY(bool searching READ searching NOTIFY listChanged FINAL)
    Q_PROPERTY(bool hasContent READ hasContent NOTIFY listChanged FINAL)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY listChanged FINAL)
    Q_PROPERTY(QString emptyMarkdown READ emptyMarkdown NOTIFY listChanged FINAL)
    Q_PROPERTY(bool statsShown READ statsShown NOTIFY statsChanged FINAL)
    Q_PROPERTY(QString savedText READ savedText NOTIFY statsChanged FINAL)
    Q_PROPERTY(QString wordsText READ wordsText NOTIFY statsChanged FINAL)
    Q_PROPERTY(QString wordsPerMinuteText READ wordsPerMinuteText NOTIFY statsChanged FINAL)
    Q_PROPERTY(int selectionCount READ selectionCount NOTIFY selectionChanged FINAL)
    Q_PROPERTY(bool selectionMode READ selectionMode NOTIFY selectionChanged FINAL)
    Q_PROPERTY(bool escapeActive READ escapeActive NOTIFY selectionChanged FINAL)
    Q_PROPERTY(QString bulkDeleteLabel READ bulkDeleteLabel NOTIFY selectionChanged FINAL)
    Q_PROPERTY(bool privacyNoticeShown READ privacyNoticeShown NOTIFY noticesChanged FINAL)
    Q_PROPERTY(QString privacyMarkdown READ privacyMarkdown CONSTANT FINAL)
    Q_PROPERTY(QString storageNotice READ storageNotice NOTIFY noticesChanged FINAL)
    Q_PROPERTY(bool canLoadMore READ canLoadMore NOTIFY listChanged FINAL)
    Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY listChanged FINAL)
    // The row whose menu is open ("" for none) and what its menu offers.
    Q_PROPERTY(QString menuRowID READ menuRowID NOTIFY menuChanged FINAL)
    Q_PROPERTY(bool menuOffersUndo READ menuOffersUndo NOTIFY menuChanged FINAL)
    Q_PROPERTY(bool menuRetryDisabled READ menuRetryDisabled NOTIFY menuChanged FINAL)
    Q_PROPERTY(bool menuOffersExport READ menuOffersExport NOTIFY menuChanged FINAL)
    // Whether the page shows the announcement banner above the hero: while the service offers one
    // and the app is not blocked for a required update. The banner's own model holds its texts.
    Q_PROPERTY(bool bannerShown READ bannerShown NOTIFY bannerChanged FINAL)
    // The comparison of the expanded row (testers).
    Q_PROPERTY(zv::HistoryComparison* comparison READ comparison CONSTANT FINAL)
    // The recording of the expanded row, once found playable ("" for none), and whether the
    // lookup has ended.
    Q_PROPERTY(QString detailAudioPath READ detailAudioPath NOTIFY detailAudioChanged FINAL)
    Q_PROPERTY(bool detailAudioChecked READ detailAudioChecked NOTIFY detailAudioChanged FINAL)

public:
    enum Role {
        KindRole = Qt::UserRole + 1, // "dictation" or "recovery"
        EntryIDRole,
        DayRole, // section key
        TimeRole,
        LengthRole,
        TextRole,
        RowModelRole,
        RetryErrorRole,
        HasAudioRole,
        CanExpandRole,
        ShowsFullTextRole,
        RecordsAudioRole,
        StatusMarkdownRole,
        StatusSpinnerRole,
        StatusFullHeightRole,
        ErrorRole,
        WorkingRole,
        // All of the row's values in one (ZVHistoryRowData).
        RowDataRole,
    };

    struct Services {
        HistoryStore* history = nullptr;
        SettingsStore* settings = nullptr;
        ConfirmCenter* confirm = nullptr;
        std::shared_ptr<UserDefaults> defaults;
        SavePanel* savePanel = nullptr;
        std::shared_ptr<Pasteboard> pasteboard;
        NoticeReport* notices = nullptr;
        AccountStore* account = nullptr;
        AnnouncementService* announcements = nullptr;
        AppCompatibilityGate* gate = nullptr;
        QString appDisplayName;
        // Makes the loudness-normalised player of a recording file.
        PlaybackEngines* playback = nullptr;
    };

    static inline const QString kPrivacyDismissedKey = QStringLiteral("history.privacyNoticeDismissed");

    explicit StartPageModel(Services services);
    ~StartPageModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const std::vector<HistoryDayGroup>& groups() const { return groups_; }
    // The ids of the listed entries, in display order.
    QStringList entryIDs() const;
    HistoryListUIState& ui() { return ui_; }
    HistoryComparison* comparison() const { return comparison_.get(); }
    bool bannerShown() const;
    QString detailAudioPath() const { return detailAudioPath_; }
    bool detailAudioChecked() const { return detailAudioChecked_; }

    QString searchText() const;
    void setSearchText(const QString& text);
    bool searching() const;
    bool hasContent() const;
    bool isEmpty() const { return entries_.empty(); }
    QString emptyMarkdown() const;
    bool statsShown() const;
    QString savedText() const;
    QString wordsText() const;
    QString wordsPerMinuteText() const;
    int selectionCount() const;
    bool selectionMode() const { return selectionCount() > 0; }
    bool escapeActive() const;
    QString bulkDeleteLabel() const;
    bool privacyNoticeShown() const;
    QString privacyMarkdown() const;
    QString storageNotice() const;
    bool canLoadMore() const;
    bool loadingMore() const;
    QString menuRowID() const;
    bool menuOffersUndo() const;
    bool menuRetryDisabled() const;
    bool menuOffersExport() const;

    // The page came on screen (built afresh) or went.
    Q_INVOKABLE void pageShown();
    Q_INVOKABLE void pageHidden();
    // Day title and date of a section key.
    Q_INVOKABLE QString dayName(const QString& day) const;
    Q_INVOKABLE QString dayMeta(const QString& day) const;
    Q_INVOKABLE QPointF menuOrigin(double anchorMaxX, double anchorMaxY) const;
    // The cap height of a font, for lining marks up with the middle of a first line's capitals.
    Q_INVOKABLE double capHeight(const QFont& font) const;

    Q_INVOKABLE void toggleSelection(const QString& id);
    Q_INVOKABLE void toggleExpanded(const QString& id);
    Q_INVOKABLE void toggleMenu(const QString& id);
    Q_INVOKABLE void closeMenu();
    Q_INVOKABLE void copyText(const QString& id);
    Q_INVOKABLE void requestDelete(const QString& id);
    Q_INVOKABLE void requestBulkDelete();
    Q_INVOKABLE void escape();
    Q_INVOKABLE void revertRefinement();
    Q_INVOKABLE void retryRefinement();
    Q_INVOKABLE void exportMenuRow();
    Q_INVOKABLE void exportDictation(const QString& id);
    Q_INVOKABLE void recoveryLink(const QString& id, const QString& action);
    Q_INVOKABLE void requestDiscard(const QString& id);
    Q_INVOKABLE void exportRecording(const QString& id);
    Q_INVOKABLE void loadMore();
    // A player of the entry's recording: a dictation's found recording, looked up again when it
    // fails to open, or a kept recording's file. The caller owns it.
    Q_INVOKABLE zv::RecordingPlayback* makePlayer(const QString& id);
    Q_INVOKABLE void dismissPrivacyNotice();
    Q_INVOKABLE void privacyLink(const QString& action);
    Q_INVOKABLE void dismissStorageNotice();

Q_SIGNALS:
    // The privacy notice's link: the settings layer opens at "Daten & Privatsphäre".
    void privacySettingsRequested();
    void searchTextChanged();
    void listChanged();
    void statsChanged();
    void selectionChanged();
    void noticesChanged();
    void menuChanged();
    void detailAudioChanged();
    void bannerChanged();
    // The list view brings the row at `index` to its top.
    void revealRow(int index);

private:
    struct Flat {
        HistoryEntry entry;
        QString day;
        // The local clock time, found with the day; its text is made when a row first shows it,
        // as a scrolling list asks for it on every reused row.
        QTime localTime;
        mutable std::optional<QString> time;
    };

    ZVHistoryRowData rowData(const Flat& flat) const;
    // The row at `row` is about to show: the rows near it are laid out ahead.
    void prepareNear(int row) const;
    void rebuild();
    // The expanded row changed: its comparison and the lookup of its recording follow.
    void followExpandedRow();
    void checkDetailAudio();
    void applyEntries(std::vector<Flat> entries);
    void handleReveal();
    const Flat* find(const QString& id, int* index = nullptr) const;
    HistoryStore::Row rowFor(const QString& id) const;
    std::vector<HistoryStore::Row>
    visibleRows(const std::vector<DictationRecoveryStore::Item>& shownItems) const;
    std::vector<DictationRecoveryStore::Item> shownRecoveryItems() const;
    bool restoreAllowed(const std::vector<DictationRecoveryStore::Item>& shown) const;
    void exportFailed(const QString& detail);

    Services s_;
    HistoryListUIState ui_;
    std::unique_ptr<HistoryComparison> comparison_;
    HistoryStore::Row detailRow_;
    QMetaObject::Connection detailConnection_;
    std::optional<QString> detailAudioName_;
    quint64 detailGeneration_ = 0;
    QString detailAudioPath_;
    bool detailAudioChecked_ = false;
    std::vector<HistoryDayGroup> groups_;
    std::vector<Flat> entries_;
    QHash<QString, QPair<QString, QString>> dayTitles_;
    bool recoveryOnline_ = true;
    bool restoreAllowed_ = false;
    bool pageVisible_ = false;
    std::optional<QString> pendingReveal_;
    // The rows laid out ahead lately, [from, to); none after the list changed.
    mutable int preparedFrom_ = 0;
    mutable int preparedTo_ = 0;
};

} // namespace zv
