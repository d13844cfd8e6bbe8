#include "views/start/StartPageModel.h"

#include "components/HistoryRowItem.h"
#include "components/InlineMarkdown.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "foundation/UserDefaults.h"
#include "networking/AppCompatibilityGate.h"
#include "platform/mail/MailComposer.h"
#include "platform/pasteboard/Pasteboard.h"
#include "services/AnnouncementService.h"
#include "stores/AccountStore.h"
#include "stores/ConfirmCenter.h"
#include "stores/SettingsStore.h"
#include "views/notices/NoticeReport.h"
#include "views/start/HistoryTexts.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QLocale>

#include <algorithm>

namespace zv {

namespace detail_StartPageModel {

QString tr(const char* source) {
    return QCoreApplication::translate("StartPageModel", source);
}

QString shortTime(QTime time) {
    return QLocale().toString(time, QLocale::ShortFormat);
}

} // namespace detail_StartPageModel

StartPageModel::StartPageModel(Services services)
    : s_(std::move(services)), comparison_(std::make_unique<HistoryComparison>(*s_.history, s_.defaults)) {
    HistoryStore* history = s_.history;
    DictationRecoveryStore* recovery = &history->recovery();
    for (auto signal : {&HistoryStore::recentChanged, &HistoryStore::searchResultsChanged,
                        &HistoryStore::canLoadMoreChanged})
        connect(history, signal, this, &StartPageModel::rebuild);
    connect(history, &HistoryStore::loadingMoreChanged, this, [this] {
        Q_EMIT listChanged();
        // A page that ended (joined on or dropped) lets a waiting reveal ask for the next one.
        if (!s_.history->loadingMore())
            handleReveal();
    });
    connect(history, &HistoryStore::searchTextChanged, this, [this] {
        Q_EMIT searchTextChanged();
        Q_EMIT listChanged();
    });
    connect(history, &HistoryStore::lifetimeChanged, this, &StartPageModel::statsChanged);
    connect(history, &HistoryStore::selectedIDsChanged, this, &StartPageModel::selectionChanged);
    connect(history, &HistoryStore::storageIssueChanged, this, &StartPageModel::noticesChanged);
    for (auto signal :
         {&DictationRecoveryStore::itemsChanged, &DictationRecoveryStore::onlineChanged,
          &DictationRecoveryStore::dictationIdleChanged, &DictationRecoveryStore::isClearingChanged})
        connect(recovery, signal, this, &StartPageModel::rebuild);
    connect(recovery, &DictationRecoveryStore::selectedIDChanged, this, &StartPageModel::handleReveal);
    for (auto signal : {&SettingsStore::testerUIActiveChanged, &SettingsStore::testerHistoryDetailsChanged,
                        &SettingsStore::historyFullTextChanged})
        connect(s_.settings, signal, this, [this] {
            preparedFrom_ = preparedTo_ = 0;
            if (!entries_.empty())
                Q_EMIT dataChanged(index(0), index(rowCount() - 1));
            Q_EMIT statsChanged();
        });
    if (s_.announcements)
        connect(s_.announcements, &AnnouncementService::currentChanged, this, &StartPageModel::bannerChanged);
    if (s_.gate)
        connect(s_.gate, &AppCompatibilityGate::isBlockedChanged, this, &StartPageModel::bannerChanged);
    connect(s_.settings, &SettingsStore::forceWelcomeBannerChanged, this, &StartPageModel::statsChanged);
    connect(s_.settings, &SettingsStore::uiLanguageChanged, this, &StartPageModel::statsChanged);
    connect(s_.settings, &SettingsStore::primaryShortcutChanged, this, &StartPageModel::listChanged);
    if (s_.confirm)
        connect(s_.confirm, &ConfirmCenter::requestChanged, this, &StartPageModel::selectionChanged);
    rebuild();
}

StartPageModel::~StartPageModel() = default;

int StartPageModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

QHash<int, QByteArray> StartPageModel::roleNames() const {
    return {{KindRole, "kind"},
            {EntryIDRole, "entryID"},
            {DayRole, "day"},
            {TimeRole, "timeText"},
            {LengthRole, "lengthText"},
            {TextRole, "text"},
            {RowModelRole, "rowModel"},
            {RetryErrorRole, "retryError"},
            {HasAudioRole, "hasAudio"},
            {CanExpandRole, "canExpand"},
            {ShowsFullTextRole, "showsFullText"},
            {RecordsAudioRole, "recordsAudio"},
            {StatusMarkdownRole, "statusMarkdown"},
            {StatusSpinnerRole, "statusSpinner"},
            {StatusFullHeightRole, "statusFullHeight"},
            {ErrorRole, "error"},
            {WorkingRole, "working"},
            {RowDataRole, "rowData"}};
}

QVariant StartPageModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Flat& flat = entries_[static_cast<size_t>(index.row())];
    if (role == DayRole)
        return flat.day;
    if (role == RowDataRole) {
        prepareNear(index.row());
        return QVariant::fromValue(rowData(flat));
    }
    // The separate roles are the fields of the row's one value; a field the entry's kind has not
    // keeps its empty value, so pooled rows of either kind can take any entry's values.
    const ZVHistoryRowData row = rowData(flat);
    switch (role) {
    case KindRole:
        return row.kind;
    case EntryIDRole:
        return row.entryID;
    case TimeRole:
        return row.timeText;
    case ShowsFullTextRole:
        return row.showsFullText;
    case LengthRole:
        return row.lengthText;
    case TextRole:
        return row.text;
    case RowModelRole:
        return QVariant::fromValue(row.rowModel);
    case RetryErrorRole:
        return row.retryError;
    case HasAudioRole:
        return row.hasAudio;
    case CanExpandRole:
        return row.canExpand;
    case RecordsAudioRole:
        return row.recordsAudio;
    case StatusMarkdownRole:
        return row.statusMarkdown;
    case StatusSpinnerRole:
        return row.statusSpinner;
    case StatusFullHeightRole:
        return row.statusFullHeight;
    case ErrorRole:
        return row.error;
    case WorkingRole:
        return row.working;
    default:
        return {};
    }
}

ZVHistoryRowData StartPageModel::rowData(const Flat& flat) const {
    using namespace detail_StartPageModel;
    ZVHistoryRowData data;
    const bool tester = s_.settings->testerUIActive();
    data.entryID = flat.entry.id();
    if (!flat.time)
        flat.time = shortTime(flat.localTime);
    data.timeText = *flat.time;
    data.showsFullText = tester ? s_.settings->historyFullText() : true;
    if (flat.entry.isDictation()) {
        const HistoryRowModel& row = *flat.entry.row();
        data.kind = QStringLiteral("dictation");
        data.rowModel = flat.entry.row().get();
        data.lengthText = dictationLengthText(row.record().durationMS);
        data.text = row.displayText();
        data.retryError = row.retryError().value_or(QString());
        data.hasAudio = row.record().audioURL.has_value();
        data.canExpand = tester && s_.settings->testerHistoryDetails();
        data.recordsAudio = s_.settings->effectiveRetention(row.moduleSlug()) != HistoryRetention::immediate;
        return data;
    }
    const DictationRecoveryStore::Item& item = flat.entry.item();
    const auto status = recoveryStatus(item, recoveryOnline_, restoreAllowed_);
    data.kind = QStringLiteral("recovery");
    data.lengthText = recordingLengthText(item.candidate.estimatedSeconds);
    data.text = item.text;
    data.hasAudio = item.audioURL.has_value();
    data.statusMarkdown = status.markdown;
    data.statusSpinner = status.spinner;
    data.statusFullHeight = status.fullHeight;
    data.error = item.error.value_or(QString());
    data.working = item.working;
    return data;
}

void StartPageModel::prepareNear(int row) const {
    // Far enough ahead that the queue is done before the list shows them, and asked for in
    // batches as the list moves on, not one row at a time.
    constexpr int kNear = 8;
    const int count = rowCount();
    const int from = std::max(0, row - kNear);
    const int to = std::min(count, row + kNear + 1);
    if (from >= preparedFrom_ && to <= preparedTo_)
        return;
    const int wantedFrom = std::max(0, row - 2 * kNear);
    const int wantedTo = std::min(count, row + 2 * kNear + 1);
    QList<ZVHistoryRowData> entries;
    for (int i = wantedFrom; i < wantedTo; ++i) {
        const Flat& flat = entries_[static_cast<size_t>(i)];
        if ((i >= preparedFrom_ && i < preparedTo_) || !flat.entry.isDictation())
            continue;
        entries.push_back(rowData(flat));
    }
    if (!ZVHistoryRow::prepare(entries))
        return;
    preparedFrom_ = wantedFrom;
    preparedTo_ = wantedTo;
}

QStringList StartPageModel::entryIDs() const {
    QStringList ids;
    ids.reserve(static_cast<qsizetype>(entries_.size()));
    for (const Flat& flat : entries_)
        ids.push_back(flat.entry.id());
    return ids;
}

std::vector<DictationRecoveryStore::Item> StartPageModel::shownRecoveryItems() const {
    const HistoryStore& history = *s_.history;
    const std::vector<DictationRecoveryStore::Item>& items = s_.history->recovery().items();
    if (history.searchResults())
        return {};
    if (history.recent().empty() || !history.canLoadMore())
        return items;
    // Only items that sort inside the loaded pages (newest first, equal times by descending id).
    const HistoryRowModel& oldest = *history.recent().back();
    std::vector<DictationRecoveryStore::Item> shown;
    for (const auto& item : items) {
        if (item.candidate.createdAt > oldest.createdAt() ||
            (item.candidate.createdAt == oldest.createdAt() && !(item.id < oldest.id())))
            shown.push_back(item);
    }
    return shown;
}

std::vector<HistoryStore::Row>
StartPageModel::visibleRows(const std::vector<DictationRecoveryStore::Item>& shownItems) const {
    const HistoryStore& history = *s_.history;
    const std::vector<HistoryStore::Row>& source =
        history.searchResults() ? *history.searchResults() : history.recent();
    // A dictation that is also a kept recording is listed once, as the recording, but only while
    // that recording is listed itself: during a search the dictation stays.
    QSet<QString> twins;
    for (const auto& item : shownItems)
        twins.insert(item.id);
    std::vector<HistoryStore::Row> rows;
    rows.reserve(source.size());
    for (const auto& row : source) {
        if (!twins.contains(row->id()))
            rows.push_back(row);
    }
    return rows;
}

bool StartPageModel::restoreAllowed(const std::vector<DictationRecoveryStore::Item>& shown) const {
    const DictationRecoveryStore& recovery = s_.history->recovery();
    if (shown.empty() || !recovery.online() || !recovery.dictationIdle() || recovery.isClearing())
        return false;
    return std::none_of(shown.begin(), shown.end(), [](const auto& item) { return item.working; });
}

void StartPageModel::rebuild() {
    const std::vector<DictationRecoveryStore::Item> items = shownRecoveryItems();
    const std::vector<HistoryStore::Row> rows = visibleRows(items);
    recoveryOnline_ = items.empty() || s_.history->recovery().online();
    restoreAllowed_ = restoreAllowed(items);
    groups_ = buildDayGroups(rows, items, Scheduler::current().wallNow());
    std::vector<Flat> flat;
    dayTitles_.clear();
    for (const HistoryDayGroup& group : groups_) {
        const QString key = group.day.toString(Qt::ISODate);
        dayTitles_.insert(key, {group.dayName, group.meta});
        for (size_t i = 0; i < group.items.size(); ++i)
            flat.push_back({group.items[i], key, group.times[i], std::nullopt});
    }
    applyEntries(std::move(flat));
    ui_.keepOnly(rows);
    followExpandedRow();
    Q_EMIT menuChanged();
    Q_EMIT listChanged();
    if (pendingReveal_)
        handleReveal();
}

void StartPageModel::applyEntries(std::vector<Flat> next) {
    // Indices move, and texts and settings may have changed.
    preparedFrom_ = preparedTo_ = 0;
    auto sameIDs = [&] {
        if (next.size() != entries_.size())
            return false;
        for (size_t i = 0; i < next.size(); ++i) {
            if (next[i].entry.id() != entries_[i].entry.id() || next[i].day != entries_[i].day)
                return false;
        }
        return true;
    };
    if (sameIDs()) {
        entries_ = std::move(next);
        if (!entries_.empty())
            Q_EMIT dataChanged(index(0), index(rowCount() - 1));
        return;
    }
    // Rows appended below (a further page): the rows above keep their delegates.
    const bool appended =
        next.size() > entries_.size() &&
        std::equal(entries_.begin(), entries_.end(), next.begin(), [](const Flat& a, const Flat& b) {
            return a.entry.id() == b.entry.id() && a.day == b.day;
        });
    if (appended) {
        const int first = rowCount();
        beginInsertRows({}, first, static_cast<int>(next.size()) - 1);
        entries_ = std::move(next);
        endInsertRows();
        if (first > 0)
            Q_EMIT dataChanged(index(0), index(first - 1));
        return;
    }
    // Rows removed (deleted, discarded): the others stay where they are.
    if (next.size() < entries_.size()) {
        size_t j = 0;
        std::vector<int> removed;
        for (size_t i = 0; i < entries_.size(); ++i) {
            if (j < next.size() && entries_[i].entry.id() == next[j].entry.id() &&
                entries_[i].day == next[j].day)
                ++j;
            else
                removed.push_back(static_cast<int>(i));
        }
        if (j == next.size()) {
            for (auto it = removed.rbegin(); it != removed.rend(); ++it) {
                beginRemoveRows({}, *it, *it);
                entries_.erase(entries_.begin() + *it);
                endRemoveRows();
            }
            entries_ = std::move(next);
            if (!entries_.empty())
                Q_EMIT dataChanged(index(0), index(rowCount() - 1));
            return;
        }
    }
    beginResetModel();
    entries_ = std::move(next);
    endResetModel();
}

const StartPageModel::Flat* StartPageModel::find(const QString& id, int* at) const {
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].entry.id() == id) {
            if (at)
                *at = static_cast<int>(i);
            return &entries_[i];
        }
    }
    return nullptr;
}

HistoryStore::Row StartPageModel::rowFor(const QString& id) const {
    const Flat* flat = find(id);
    return flat && flat->entry.isDictation() ? flat->entry.row() : nullptr;
}

QString StartPageModel::searchText() const {
    return s_.history->searchText();
}

void StartPageModel::setSearchText(const QString& text) {
    s_.history->setSearchText(text);
}

bool StartPageModel::searching() const {
    return s_.history->searchResults().has_value();
}

bool StartPageModel::hasContent() const {
    return !s_.history->searchText().isEmpty() || !s_.history->recent().empty() ||
           !s_.history->recovery().items().empty();
}

QString StartPageModel::emptyMarkdown() const {
    return historyEmptyMarkdown(searching(), dictationKeyName(s_.settings->primaryShortcut()));
}

bool StartPageModel::statsShown() const {
    return lifetimeFiguresShown(s_.history->lifetime(), s_.settings->testerUIActive(),
                                s_.settings->forceWelcomeBanner());
}

QString StartPageModel::savedText() const {
    return savedDurationText(s_.history->lifetime().savedSeconds(), s_.settings->uiLanguage());
}

QString StartPageModel::wordsText() const {
    return groupedNumber(s_.history->lifetime().words, s_.settings->uiLanguage());
}

QString StartPageModel::wordsPerMinuteText() const {
    const LifetimeStats& stats = s_.history->lifetime();
    return groupedNumber(wordsPerMinute(stats.words, stats.seconds), s_.settings->uiLanguage());
}

int StartPageModel::selectionCount() const {
    return static_cast<int>(s_.history->selectedIDs().size());
}

bool StartPageModel::escapeActive() const {
    return selectionMode() && !(s_.confirm && s_.confirm->request());
}

QString StartPageModel::bulkDeleteLabel() const {
    return QCoreApplication::translate("StartPageModel", "%1 löschen").arg(selectionCount());
}

bool StartPageModel::privacyNoticeShown() const {
    return !(s_.defaults && s_.defaults->boolValue(kPrivacyDismissedKey).value_or(false));
}

QString StartPageModel::privacyMarkdown() const {
    using namespace detail_StartPageModel;
    return markdownEscaped(QCoreApplication::translate(
               "StartPageModel", "Dein Diktat-Verlauf wird nur lokal auf diesem Gerät gespeichert.")) +
           QStringLiteral("\n") +
           QCoreApplication::translate(
               "StartPageModel",
               "Die Aufbewahrungsdauer legst du in den [Einstellungen](zvaction://datenschutz) fest.");
}

QString StartPageModel::storageNotice() const {
    using namespace detail_StartPageModel;
    const std::optional<HistoryStore::StorageIssue>& issue = s_.history->storageIssue();
    if (!issue)
        return {};
    if (*issue == HistoryStore::StorageIssue::recoveredAfterReset)
        return QCoreApplication::translate(
            "StartPageModel",
            "Der bisherige Verlauf war nicht lesbar und wurde zurückgesetzt. Neue Diktate werden wieder "
            "gespeichert.");
    return QCoreApplication::translate(
        "StartPageModel",
        "Der Verlauf ist zurzeit nicht verfügbar – neue Diktate werden nicht gespeichert. Das Diktieren "
        "selbst funktioniert weiter.");
}

bool StartPageModel::canLoadMore() const {
    return s_.history->canLoadMore() && !searching();
}

bool StartPageModel::loadingMore() const {
    return s_.history->loadingMore();
}

QString StartPageModel::menuRowID() const {
    const auto& row = ui_.openMenuModel();
    return row && find(row->id()) ? row->id() : QString();
}

bool StartPageModel::menuOffersUndo() const {
    const auto& row = ui_.openMenuModel();
    return row && row->isRefined();
}

bool StartPageModel::menuRetryDisabled() const {
    const auto& row = ui_.openMenuModel();
    return row && row->isRetrying();
}

bool StartPageModel::menuOffersExport() const {
    const auto& row = ui_.openMenuModel();
    return row && row->record().audioURL.has_value();
}

void StartPageModel::pageShown() {
    // The list's own state starts empty with every new page. The menu's properties follow only
    // the row whose menu is open: with none open, the new page's bindings already read them.
    const bool menuWasOpen = ui_.openMenuModel() != nullptr;
    ui_.closeMenu();
    if (const auto& expanded = ui_.expandedModel())
        ui_.toggleExpanded(expanded);
    followExpandedRow();
    if (menuWasOpen)
        Q_EMIT menuChanged();
    pageVisible_ = true;
    // The usage is asked for after the page is made, not while it is: the request has no part in
    // what the page first shows.
    if (s_.account) {
        QPointer<AccountStore> account(s_.account);
        MainQueue::instance().post([account] {
            if (account)
                account->refreshUsage();
        });
    }
    handleReveal();
}

void StartPageModel::pageHidden() {
    pageVisible_ = false;
}

QString StartPageModel::dayName(const QString& day) const {
    return dayTitles_.value(day).first;
}

QString StartPageModel::dayMeta(const QString& day) const {
    return dayTitles_.value(day).second;
}

QPointF StartPageModel::menuOrigin(double anchorMaxX, double anchorMaxY) const {
    return rowMenuOrigin(anchorMaxX, anchorMaxY);
}

double StartPageModel::capHeight(const QFont& font) const {
    return QFontMetricsF(font).capHeight();
}

void StartPageModel::handleReveal() {
    DictationRecoveryStore& recovery = s_.history->recovery();
    if (!pageVisible_)
        return;
    if (const std::optional<QString> requested = recovery.selectedID()) {
        recovery.setSelectedID(std::nullopt);
        pendingReveal_ = *requested;
        if (!s_.history->searchText().isEmpty()) {
            s_.history->setSearchText(QString());
            return; // the rebuild after the search ends comes back here
        }
    }
    if (!pendingReveal_)
        return;
    int at = -1;
    if (find(*pendingReveal_, &at)) {
        pendingReveal_.reset();
        Q_EMIT revealRow(at);
        return;
    }
    // A kept recording older than the loaded pages: load further pages until it is listed.
    if (recovery.item(*pendingReveal_) && !searching() && s_.history->canLoadMore()) {
        if (!s_.history->loadingMore())
            s_.history->loadMore();
        return;
    }
    if (!s_.history->searchResults() || !recovery.item(*pendingReveal_))
        pendingReveal_.reset();
}

void StartPageModel::followExpandedRow() {
    comparison_->setRow(ui_.expandedModel());
    if (ui_.expandedModel() == detailRow_)
        return;
    disconnect(detailConnection_);
    detailRow_ = ui_.expandedModel();
    if (detailRow_)
        detailConnection_ = connect(detailRow_.get(), &HistoryRowModel::recordChanged, this, [this] {
            if (detailRow_ && detailRow_->record().audioURL != detailAudioName_)
                checkDetailAudio();
        });
    checkDetailAudio();
}

void StartPageModel::checkDetailAudio() {
    const quint64 generation = ++detailGeneration_;
    detailAudioName_ = detailRow_ ? detailRow_->record().audioURL : std::nullopt;
    detailAudioPath_.clear();
    detailAudioChecked_ = detailRow_ && !detailAudioName_;
    Q_EMIT detailAudioChanged();
    if (!detailAudioName_)
        return;
    const QString name = *detailAudioName_;
    QPointer<StartPageModel> self(this);
    s_.history->audioStore().locate(name, this, [self, generation](std::optional<QString> playable) {
        if (!self || generation != self->detailGeneration_)
            return;
        self->detailAudioPath_ = playable.value_or(QString());
        self->detailAudioChecked_ = true;
        Q_EMIT self->detailAudioChanged();
    });
}

RecordingPlayback* StartPageModel::makePlayer(const QString& id) {
    const Flat* flat = find(id);
    if (!flat)
        return nullptr;
    if (!flat->entry.isDictation()) {
        const auto& url = flat->entry.item().audioURL;
        return url ? new RecordingPlayback(*url, *s_.playback) : nullptr;
    }
    const std::optional<QString> name = flat->entry.row()->record().audioURL;
    if (!name)
        return nullptr;
    const QString path = id == (detailRow_ ? detailRow_->id() : QString()) ? detailAudioPath_ : QString();
    return new RecordingPlayback(path, s_.history->audioStore(), *name, *s_.playback);
}

void StartPageModel::toggleSelection(const QString& id) {
    s_.history->toggleSelection(id);
}

void StartPageModel::toggleExpanded(const QString& id) {
    if (HistoryStore::Row row = rowFor(id))
        ui_.toggleExpanded(row);
    followExpandedRow();
}

void StartPageModel::toggleMenu(const QString& id) {
    if (HistoryStore::Row row = rowFor(id))
        ui_.toggleMenu(row);
    Q_EMIT menuChanged();
}

void StartPageModel::closeMenu() {
    ui_.closeMenu();
    Q_EMIT menuChanged();
}

void StartPageModel::copyText(const QString& id) {
    const Flat* flat = find(id);
    if (!flat || !s_.pasteboard)
        return;
    const QString text =
        flat->entry.isDictation() ? flat->entry.row()->displayText() : flat->entry.item().text;
    s_.pasteboard->clearContents();
    s_.pasteboard->setString(text);
}

void StartPageModel::requestDelete(const QString& id) {
    using namespace detail_StartPageModel;
    if (!s_.confirm)
        return;
    ConfirmRequest request;
    request.title = QCoreApplication::translate("StartPageModel", "Diktat löschen?");
    request.message =
        QCoreApplication::translate("StartPageModel", "Dieses Diktat wird endgültig vom Gerät entfernt.");
    request.cancelLabel = QCoreApplication::translate("StartPageModel", "Abbrechen");
    QPointer<HistoryStore> history(s_.history);
    request.actions.push_back({QUuid::createUuid(), QCoreApplication::translate("StartPageModel", "Löschen"),
                               ConfirmRequest::Action::Role::destructive, [history, id] {
                                   if (history)
                                       history->deleteEntry(id);
                               }});
    s_.confirm->raise(std::move(request));
}

void StartPageModel::requestBulkDelete() {
    using namespace detail_StartPageModel;
    if (!s_.confirm || !selectionMode())
        return;
    ConfirmRequest request;
    request.title = QCoreApplication::translate("StartPageModel", "Markierte Diktate löschen?");
    request.message = bulkDeleteMessage(selectionCount());
    request.cancelLabel = QCoreApplication::translate("StartPageModel", "Abbrechen");
    QPointer<HistoryStore> history(s_.history);
    request.actions.push_back({QUuid::createUuid(), QCoreApplication::translate("StartPageModel", "Löschen"),
                               ConfirmRequest::Action::Role::destructive, [history] {
                                   if (history)
                                       history->deleteSelected();
                               }});
    s_.confirm->raise(std::move(request));
}

void StartPageModel::escape() {
    if (escapeActive())
        s_.history->clearSelection();
}

void StartPageModel::revertRefinement() {
    if (const auto row = ui_.openMenuModel())
        s_.history->revertToRaw(row->id());
    closeMenu();
}

void StartPageModel::retryRefinement() {
    const auto row = ui_.openMenuModel();
    if (row && row->isRetrying())
        return;
    if (row)
        s_.history->retryCleanup(row->id());
    closeMenu();
}

void StartPageModel::exportMenuRow() {
    if (const auto row = ui_.openMenuModel())
        exportDictation(row->id());
    closeMenu();
}

void StartPageModel::exportFailed(const QString& detail) {
    if (s_.notices)
        s_.notices->report(QCoreApplication::translate("StartPageModel", "Audio nicht exportiert"), detail,
                           QStringLiteral("audioExportFailed"),
                           static_cast<int>(NotificationSeverity::warning), QStringLiteral("warn"));
}

void StartPageModel::exportDictation(const QString& id) {
    using namespace detail_StartPageModel;
    const HistoryStore::Row row = rowFor(id);
    if (!row || !row->record().audioURL)
        return;
    const QString name = *row->record().audioURL;
    const WallTime createdAt = row->createdAt();
    QPointer<StartPageModel> self(this);
    s_.history->audioStore().run<std::optional<QString>>(
        [name](AudioFileStore& store) { return store.playableURL(name); }, this,
        [self, name, createdAt](std::optional<QString> playable) {
            if (!self)
                return;
            if (!playable) {
                self->exportFailed(QCoreApplication::translate(
                    "StartPageModel", "Für dieses Diktat ist kein Audio gespeichert."));
                return;
            }
            if (!self->s_.savePanel)
                return;
            const QString extension = QFileInfo(name).suffix();
            self->s_.savePanel->ask(
                exportFileName(self->s_.appDisplayName, createdAt, extension), extension.toUpper(),
                [self, name](std::optional<QString> destination) {
                    if (!self || !destination)
                        return;
                    const QString target = *destination;
                    self->s_.history->audioStore().run<bool>(
                        [name, target](AudioFileStore& store) { return store.exportCopy(name, target); },
                        self,
                        [self](bool ok) {
                            if (self && !ok)
                                self->exportFailed(QCoreApplication::translate(
                                    "StartPageModel",
                                    "Die Datei ließ sich nicht an den gewählten Ort kopieren."));
                        });
                });
        });
}

void StartPageModel::exportRecording(const QString& id) {
    using namespace detail_StartPageModel;
    const Flat* flat = find(id);
    if (!flat || flat->entry.isDictation() || !s_.savePanel)
        return;
    const DictationRecoveryStore::Item& item = flat->entry.item();
    if (!item.audioURL)
        return;
    const QString url = *item.audioURL;
    QPointer<StartPageModel> self(this);
    s_.savePanel->ask(
        exportFileName(s_.appDisplayName, item.candidate.createdAt, QFileInfo(url).suffix()),
        QStringLiteral("MPEG-4-Audio"), [self, url](std::optional<QString> destination) {
            if (!self || !destination)
                return;
            const QString target = *destination;
            self->s_.history->audioStore().run<bool>(
                [url, target](AudioFileStore& store) { return store.exportRecording(url, target); }, self,
                [self](bool ok) {
                    if (self && !ok)
                        self->exportFailed(QCoreApplication::translate(
                            "StartPageModel", "Die Datei ließ sich nicht an den gewählten Ort kopieren."));
                });
        });
}

void StartPageModel::recoveryLink(const QString& id, const QString& action) {
    const Flat* flat = find(id);
    if (!flat || flat->entry.isDictation())
        return;
    const RecoveryStatus status = recoveryStatus(flat->entry.item(), recoveryOnline_, restoreAllowed_);
    // Only the words the shown status offers.
    if (!status.links.contains(action))
        return;
    if (action == QLatin1String("copy")) {
        copyText(id);
    } else if (action == QLatin1String("restore")) {
        s_.history->recovery().requestRestore(id);
    }
}

void StartPageModel::requestDiscard(const QString& id) {
    using namespace detail_StartPageModel;
    const Flat* flat = find(id);
    if (!flat || flat->entry.isDictation() || !s_.confirm)
        return;
    const QString generation = s_.history->recovery().generation();
    ConfirmRequest request;
    request.title = QCoreApplication::translate("StartPageModel", "Aufnahme verwerfen?");
    request.message = QCoreApplication::translate("StartPageModel", "Die Aufnahme wird endgültig gelöscht.");
    request.cancelLabel = QCoreApplication::translate("StartPageModel", "Abbrechen");
    QPointer<HistoryStore> history(s_.history);
    request.actions.push_back(
        {QUuid::createUuid(), QCoreApplication::translate("StartPageModel", "Verwerfen"),
         ConfirmRequest::Action::Role::destructive, [history, id, generation] {
             if (!history)
                 return;
             DictationRecoveryStore& recovery = history->recovery();
             if (recovery.generation() != generation)
                 return;
             const DictationRecoveryStore::Item* current = recovery.item(id);
             if (!current || current->working)
                 return;
             const QString url = current->candidate.url;
             recovery.markWorking(id);
             history->audioStore().run<bool>(
                 [url](AudioFileStore& store) { return store.deleteRecording(url); }, history,
                 [history, id, generation](bool deleted) {
                     if (!history || history->recovery().generation() != generation)
                         return;
                     if (deleted)
                         history->recovery().remove(id, true);
                     else
                         history->recovery().markDeleteFailed(id);
                 });
         }});
    s_.confirm->raise(std::move(request));
}

void StartPageModel::loadMore() {
    s_.history->loadMore();
}

void StartPageModel::dismissPrivacyNotice() {
    if (s_.defaults)
        s_.defaults->setBool(kPrivacyDismissedKey, true);
    Q_EMIT noticesChanged();
}

void StartPageModel::privacyLink(const QString& action) {
    if (action == QLatin1String("datenschutz"))
        Q_EMIT privacySettingsRequested();
}

void StartPageModel::dismissStorageNotice() {
    s_.history->dismissStorageNotice();
    Q_EMIT noticesChanged();
}

bool StartPageModel::bannerShown() const {
    return s_.announcements && s_.announcements->current() && !(s_.gate && s_.gate->isBlocked());
}

} // namespace zv
