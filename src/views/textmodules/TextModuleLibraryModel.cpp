#include "views/textmodules/TextModuleLibraryModel.h"

#include "foundation/Plural.h"
#include "platform/pasteboard/Pasteboard.h"
#include "stores/ConfirmCenter.h"
#include "stores/SettingsStore.h"
#include "stores/TextModuleCommandRules.h"
#include "stores/TextModuleRules.h"

#include <QCollator>
#include <QCoreApplication>
#include <QSet>
#include <QTextBoundaryFinder>
#include <QVariantMap>

#include <algorithm>

namespace zv {

namespace detail_TextModuleLibraryModel {

QString tr(const char* text) {
    return QCoreApplication::translate("TextModuleLibrary", text);
}

constexpr qsizetype kPreviewCharacters = 240;

bool isLineBreak(QChar c) {
    const char16_t u = c.unicode();
    return u == 0x0A || u == 0x0B || u == 0x0C || u == 0x0D || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// The text split at its line breaks, empty pieces dropped, joined by single spaces.
QString flattened(const QString& text) {
    QStringList pieces;
    QString piece;
    for (const QChar c : text) {
        if (isLineBreak(c)) {
            if (!piece.isEmpty())
                pieces.push_back(piece);
            piece.clear();
        } else {
            piece.push_back(c);
        }
    }
    if (!piece.isEmpty())
        pieces.push_back(piece);
    return pieces.join(u' ');
}

// The first `limit` user-perceived characters of `text`, and how many there were.
std::pair<QString, qsizetype> firstCharacters(const QString& text, qsizetype limit) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    qsizetype end = 0;
    while (count < limit) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            break;
        end = next;
        ++count;
    }
    return {text.left(end), count};
}

qsizetype graphemeCount(const QString& text) {
    return firstCharacters(text, text.size()).second;
}

QString fieldName(const TextModuleField& field) {
    if (const auto* jump = std::get_if<TextModuleFieldCase::Jump>(&field))
        return jump->label;
    return std::get<TextModuleFieldCase::Choice>(field).options.join(QStringLiteral(" | "));
}

QVariantMap rowData(const TextModuleLibraryItem& item) {
    QVariantList runs;
    for (const TextModulePreviewRun& run : textModulePreviewRuns(item.module.bodySource))
        runs.push_back(QVariantMap{{QStringLiteral("kind"), static_cast<int>(run.kind)},
                                   {QStringLiteral("text"), run.text}});
    QVariantMap row{{QStringLiteral("id"), item.module.id.toString(QUuid::WithoutBraces)},
                    {QStringLiteral("title"), item.module.title},
                    {QStringLiteral("aliasLine"), textModuleAliasLine(item.module.spokenAliases)},
                    {QStringLiteral("fieldCount"), textModuleFieldCountText(item.module)},
                    {QStringLiteral("enabled"), item.module.isEnabled},
                    {QStringLiteral("preview"), runs},
                    {QStringLiteral("conflict"), item.conflict.has_value()}};
    if (item.conflict) {
        const TextModuleConflictTexts texts = textModuleConflictTexts(item.conflict->reason);
        row.insert(QStringLiteral("message"), texts.message);
        row.insert(QStringLiteral("firstLabel"), texts.firstLabel);
        row.insert(QStringLiteral("secondLabel"), texts.secondLabel);
        const char* first = texts.first == TextModuleConflictTexts::FirstAction::keepMine ? "keepMine"
                            : texts.first == TextModuleConflictTexts::FirstAction::deleteAnyway
                                ? "deleteAnyway"
                                : "copy";
        row.insert(QStringLiteral("firstAction"), QString::fromLatin1(first));
    }
    return row;
}

} // namespace detail_TextModuleLibraryModel

std::vector<TextModuleLibraryItem>
textModuleLibraryItems(const QList<TextModule>& modules, const std::map<QUuid, TextModuleConflict>& conflicts,
                       const QLocale& locale) {
    std::vector<TextModuleLibraryItem> items;
    items.reserve(static_cast<std::size_t>(modules.size()));
    QSet<QUuid> listed;
    for (const TextModule& module : modules) {
        const auto it = conflicts.find(module.id);
        items.push_back({module, it == conflicts.end() ? std::nullopt : std::optional(it->second)});
        listed.insert(module.id);
    }
    for (const auto& [id, conflict] : conflicts) {
        if (!listed.contains(id))
            items.push_back({conflict.local, conflict});
    }
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    std::stable_sort(items.begin(), items.end(),
                     [&](const TextModuleLibraryItem& a, const TextModuleLibraryItem& b) {
                         return collator.compare(a.module.title, b.module.title) < 0;
                     });
    return items;
}

std::vector<TextModuleLibraryItem> searchTextModules(const std::vector<TextModuleLibraryItem>& items,
                                                     const QString& query) {
    const QString key = TextModuleRules::matchKey(query);
    if (key.isEmpty())
        return items;
    std::vector<TextModuleLibraryItem> found;
    for (const TextModuleLibraryItem& item : items) {
        const QStringList keys = textModuleMatchKeys(item.module);
        if (std::any_of(keys.begin(), keys.end(), [&](const QString& k) { return k.contains(key); }))
            found.push_back(item);
    }
    return found;
}

QString textModuleCountLabel(int count) {
    using detail_TextModuleLibraryModel::tr;
    return plural(count, QCoreApplication::translate("TextModuleLibrary", "%1 Textbaustein"),
                  QCoreApplication::translate("TextModuleLibrary", "%1 Textbausteine"));
}

std::optional<QString> textModuleLibraryHint(const QString& language, const QString& appDisplayName) {
    const auto lead = TextModuleCommandRules::leadWord(language);
    if (!lead)
        return std::nullopt;
    return QCoreApplication::translate(
               "TextModuleLibrary",
               "Sag beim Diktieren „%1“ und den Namen. %2 fügt den Text an dieser Stelle ein.")
        .arg(*lead, appDisplayName);
}

QString textModuleFieldCountText(const TextModule& module) {
    using detail_TextModuleLibraryModel::tr;
    if (!module.isEnabled)
        return QCoreApplication::translate("TextModuleLibrary", "Ausgeschaltet");
    const auto document = TextModuleDocument::parse(module.bodySource);
    const qsizetype fields = document ? document->fields().size() : 0;
    if (fields == 0)
        return {};
    return plural(fields, QCoreApplication::translate("TextModuleLibrary", "%1 Feld"),
                  QCoreApplication::translate("TextModuleLibrary", "%1 Felder"));
}

QString textModuleAliasLine(const QStringList& aliases) {
    if (aliases.isEmpty())
        return {};
    QStringList quoted;
    for (const QString& alias : aliases)
        quoted.push_back(QStringLiteral("„") + alias + QStringLiteral("“"));
    return QCoreApplication::translate("TextModuleLibrary", "auch %1").arg(quoted.join(QStringLiteral(", ")));
}

QString textModuleCopyText(const TextModule& module) {
    const auto document = TextModuleDocument::parse(module.bodySource);
    return document ? document->previewText() : module.bodySource;
}

QList<TextModulePreviewRun> textModulePreviewRuns(const QString& body) {
    using namespace detail_TextModuleLibraryModel;
    using Kind = TextModulePreviewRun::Kind;
    const auto document = TextModuleDocument::parse(body);
    if (!document)
        return {{Kind::text, firstCharacters(flattened(body), kPreviewCharacters).first}};
    QList<TextModulePreviewRun> runs;
    qsizetype count = 0;
    for (const TextModuleDocument::Segment& segment : document->segments) {
        if (count >= kPreviewCharacters)
            break;
        if (const auto* text = std::get_if<TextModuleDocument::Text>(&segment)) {
            const auto [cut, added] = firstCharacters(flattened(text->text), kPreviewCharacters - count);
            if (!cut.isEmpty())
                runs.push_back({Kind::text, cut});
            count += added;
        } else {
            const QString name = fieldName(std::get<TextModuleField>(segment));
            runs.push_back({Kind::bracket, QStringLiteral("[")});
            runs.push_back({Kind::name, name});
            runs.push_back({Kind::bracket, QStringLiteral("]")});
            count += graphemeCount(name) + 2;
        }
    }
    return runs;
}

QString textModulePreviewStyled(const QList<TextModulePreviewRun>& runs, const QColor& placeholder,
                                const QColor& primary) {
    QString styled;
    for (const TextModulePreviewRun& run : runs) {
        const QString escaped = run.text.toHtmlEscaped();
        switch (run.kind) {
        case TextModulePreviewRun::Kind::text:
            styled += escaped;
            break;
        case TextModulePreviewRun::Kind::bracket:
            styled += QStringLiteral("<font color=\"%1\">%2</font>")
                          .arg(placeholder.name(QColor::HexArgb), escaped);
            break;
        case TextModulePreviewRun::Kind::name:
            styled +=
                QStringLiteral("<font color=\"%1\">%2</font>").arg(primary.name(QColor::HexArgb), escaped);
            break;
        }
    }
    return styled;
}

TextModuleConflictTexts textModuleConflictTexts(TextModuleSyncRules::ConflictReason reason) {
    using detail_TextModuleLibraryModel::tr;
    using Reason = TextModuleSyncRules::ConflictReason;
    using First = TextModuleConflictTexts::FirstAction;
    const QString message = conflictText(reason);
    switch (reason) {
    case Reason::changedElsewhere:
    case Reason::deletedElsewhere:
        return {message, QCoreApplication::translate("TextModuleLibrary", "Meine übernehmen"),
                First::keepMine, QCoreApplication::translate("TextModuleLibrary", "Verwerfen")};
    case Reason::notDeletedChanged:
        return {message, QCoreApplication::translate("TextModuleLibrary", "Trotzdem löschen"),
                First::deleteAnyway, QCoreApplication::translate("TextModuleLibrary", "Behalten")};
    case Reason::nameTaken:
    case Reason::rejected:
        return {message, QCoreApplication::translate("TextModuleLibrary", "Text kopieren"), First::copy,
                QCoreApplication::translate("TextModuleLibrary", "Verwerfen")};
    }
    return {};
}

TextModuleLibraryModel::TextModuleLibraryModel(TextModuleStore& store, ConfirmCenter& confirm,
                                               SettingsStore& settings,
                                               std::shared_ptr<Pasteboard> pasteboard, QString appDisplayName,
                                               QObject* editor)
    : store_(store), confirm_(confirm), settings_(settings), pasteboard_(std::move(pasteboard)),
      appDisplayName_(std::move(appDisplayName)), editor_(editor) {
    connect(&store_, &TextModuleStore::modulesChanged, this, &TextModuleLibraryModel::itemsChanged);
    connect(&store_, &TextModuleStore::conflictsChanged, this, &TextModuleLibraryModel::itemsChanged);
    connect(&store_, &TextModuleStore::isLoadedChanged, this, &TextModuleLibraryModel::isLoadedChanged);
    connect(&store_, &TextModuleStore::syncErrorChanged, this, &TextModuleLibraryModel::syncErrorChanged);
    connect(&settings_, &SettingsStore::mainLanguageChanged, this, &TextModuleLibraryModel::hintChanged);
}

QString TextModuleLibraryModel::hint() const {
    return textModuleLibraryHint(settings_.mainLanguage(), appDisplayName_).value_or(QString());
}

std::vector<TextModuleLibraryItem> TextModuleLibraryModel::items() const {
    return textModuleLibraryItems(store_.modules(), store_.conflicts());
}

void TextModuleLibraryModel::refresh() {
    store_.refreshLibrary();
}

void TextModuleLibraryModel::copy(const QString& text) {
    if (!pasteboard_)
        return;
    pasteboard_->clearContents();
    pasteboard_->setString(text);
}

void TextModuleLibraryModel::requestDelete(const QUuid& id,
                                           std::function<void(std::optional<QString>)> done) {
    const auto it = std::find_if(store_.modules().begin(), store_.modules().end(),
                                 [&](const TextModule& m) { return m.id == id; });
    if (it == store_.modules().end())
        return;
    ConfirmRequest request;
    request.title = QCoreApplication::translate("TextModuleLibrary", "Textbaustein löschen?");
    request.message =
        QCoreApplication::translate("TextModuleLibrary", "„%1“ wird auf allen deinen Geräten gelöscht.")
            .arg(it->title);
    ConfirmRequest::Action remove;
    remove.label = QCoreApplication::translate("TextModuleLibrary", "Löschen");
    remove.role = ConfirmRequest::Action::Role::destructive;
    remove.handler = [self = QPointer<TextModuleLibraryModel>(this), id, done = std::move(done)] {
        if (!self)
            return;
        const auto failure = self->deleteModule(id);
        if (done)
            done(failure);
    };
    request.actions.push_back(std::move(remove));
    request.cancelLabel = QCoreApplication::translate("TextModuleLibrary", "Abbrechen");
    confirm_.raise(std::move(request));
}

std::optional<QString> TextModuleLibraryModel::keepMine(const QUuid& id) {
    const auto kept = store_.keepMine(id);
    if (kept)
        return std::nullopt;
    return userText(kept.error());
}

std::optional<QString> TextModuleLibraryModel::discard(const QUuid& id) {
    if (store_.discardConflict(id))
        return std::nullopt;
    return userText(TextModuleEditError{TextModuleEditErrorCase::Storage{}});
}

std::optional<QString> TextModuleLibraryModel::deleteAnyway(const QUuid& id) {
    if (auto failure = discard(id))
        return failure;
    return deleteModule(id);
}

std::optional<QString> TextModuleLibraryModel::deleteModule(const QUuid& id) {
    // A module that is gone already (deleted meanwhile, on this or another device) needs no
    // delete, and its absence is no fault of the library file.
    const bool listed = std::any_of(store_.modules().begin(), store_.modules().end(),
                                    [&](const TextModule& m) { return m.id == id; });
    if (!listed || store_.deleteModule(id))
        return std::nullopt;
    return userText(TextModuleEditError{TextModuleEditErrorCase::Storage{}});
}

void TextModuleLibraryPageState::setModel(TextModuleLibraryModel* model) {
    if (model_ == model)
        return;
    if (model_)
        disconnect(model_, nullptr, this, nullptr);
    model_ = model;
    if (model_)
        connect(model_, &TextModuleLibraryModel::itemsChanged, this,
                &TextModuleLibraryPageState::rowsChanged);
    Q_EMIT modelChanged();
    Q_EMIT rowsChanged();
}

void TextModuleLibraryPageState::setQuery(const QString& query) {
    if (query_ == query)
        return;
    query_ = query;
    Q_EMIT queryChanged();
    Q_EMIT rowsChanged();
}

QString TextModuleLibraryPageState::editing() const {
    if (!editing_)
        return {};
    return editing_->isNull() ? QStringLiteral("new") : QStringLiteral("existing");
}

QString TextModuleLibraryPageState::editingID() const {
    return editing_ && !editing_->isNull() ? editing_->toString(QUuid::WithoutBraces) : QString();
}

int TextModuleLibraryPageState::itemCount() const {
    return model_ ? static_cast<int>(model_->items().size()) : 0;
}

QVariantList TextModuleLibraryPageState::rows() const {
    QVariantList rows;
    if (!model_)
        return rows;
    for (const TextModuleLibraryItem& item : searchTextModules(model_->items(), query_))
        rows.push_back(detail_TextModuleLibraryModel::rowData(item));
    return rows;
}

std::optional<TextModuleLibraryItem> TextModuleLibraryPageState::item(const QString& id) const {
    if (!model_)
        return std::nullopt;
    const QUuid uuid(id);
    for (const TextModuleLibraryItem& item : model_->items()) {
        if (item.module.id == uuid)
            return item;
    }
    return std::nullopt;
}

void TextModuleLibraryPageState::setNotice(std::optional<QString> notice) {
    if (notice_ == notice)
        return;
    notice_ = std::move(notice);
    Q_EMIT noticeChanged();
}

void TextModuleLibraryPageState::appeared() {
    if (model_ && !editing_)
        model_->refresh();
}

void TextModuleLibraryPageState::openNew() {
    if (!model_ || !model_->isLoaded())
        return;
    editing_ = QUuid();
    Q_EMIT editingChanged();
}

void TextModuleLibraryPageState::open(const QString& id) {
    const QUuid uuid(id);
    if (uuid.isNull())
        return;
    editing_ = uuid;
    Q_EMIT editingChanged();
}

void TextModuleLibraryPageState::closeEditor() {
    if (!editing_)
        return;
    editing_.reset();
    Q_EMIT editingChanged();
    appeared();
}

void TextModuleLibraryPageState::copy(const QString& id) {
    const auto found = item(id);
    if (!found || !model_)
        return;
    // A conflict's own version is copied as the user wrote it, fields included, so that it can be
    // kept elsewhere and pasted back into a module; a module's text as it reads once inserted.
    model_->copy(found->conflict ? found->conflict->local.bodySource : textModuleCopyText(found->module));
}

void TextModuleLibraryPageState::requestDelete(const QString& id) {
    if (!model_)
        return;
    model_->requestDelete(
        QUuid(id), [self = QPointer<TextModuleLibraryPageState>(this)](std::optional<QString> failure) {
            if (self)
                self->setNotice(std::move(failure));
        });
}

void TextModuleLibraryPageState::keepMine(const QString& id) {
    if (model_)
        setNotice(model_->keepMine(QUuid(id)));
}

void TextModuleLibraryPageState::discard(const QString& id) {
    if (model_)
        setNotice(model_->discard(QUuid(id)));
}

void TextModuleLibraryPageState::deleteAnyway(const QString& id) {
    if (model_)
        setNotice(model_->deleteAnyway(QUuid(id)));
}

QString TextModuleLibraryPageState::styledPreview(const QVariantList& runs, const QColor& placeholder,
                                                  const QColor& primary) const {
    QList<TextModulePreviewRun> list;
    for (const QVariant& entry : runs) {
        const QVariantMap run = entry.toMap();
        list.push_back({static_cast<TextModulePreviewRun::Kind>(run.value(QStringLiteral("kind")).toInt()),
                        run.value(QStringLiteral("text")).toString()});
    }
    return textModulePreviewStyled(list, placeholder, primary);
}

} // namespace zv
