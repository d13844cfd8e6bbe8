#include "views/textmodules/TextModuleEditorModel.h"

#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "platform/pasteboard/Pasteboard.h"
#include "stores/ConfirmCenter.h"
#include "stores/SettingsStore.h"
#include "stores/TextModuleCommandRules.h"
#include "stores/TextModuleRules.h"
#include "stores/TextModuleStore.h"
#include "views/textmodules/ChoiceFieldFormModel.h"
#include "views/textmodules/TextModuleEditorTexts.h"
#include "views/textmodules/TextModuleSourceController.h"

#include <QSet>

#include <QVariantMap>
#include <algorithm>

namespace zv {

TextModuleEditorModel::TextModuleEditorModel(TextModuleStore& store, ConfirmCenter& confirm,
                                             SettingsStore& settings, std::shared_ptr<Pasteboard> pasteboard,
                                             QObject* parent)
    : QObject(parent), store_(store), confirm_(confirm), settings_(settings),
      pasteboard_(std::move(pasteboard)), source_(new TextModuleSourceController(this)) {
    QObject::connect(source_, &TextModuleSourceController::textEdited, this, [this](const QString& text) {
        fromSource_ = true;
        setBody(text);
        fromSource_ = false;
    });
    source_->setFieldOpener(this);
    // A new text area (the page was built) shows the draft's body.
    connect(source_, &TextModuleSourceController::attachedChanged, this, [this] {
        if (open_)
            source_->setText(draft_.body);
    });
    // The name hint and what may be saved follow the library and the main language.
    connect(&store_, &TextModuleStore::modulesChanged, this, [this] {
        if (open_)
            Q_EMIT draftChanged();
    });
    connect(&confirm_, &ConfirmCenter::requestChanged, this, &TextModuleEditorModel::confirmPendingChanged);
    connect(&settings_, &SettingsStore::mainLanguageChanged, this, [this] {
        if (open_)
            Q_EMIT draftChanged();
    });
}

TextModuleEditorModel::~TextModuleEditorModel() {
    if (bodyCheck_)
        bodyCheck_->cancel();
}

bool TextModuleEditorModel::confirmPending() const {
    return confirm_.request().has_value();
}

void TextModuleEditorModel::openModule(const QString& id) {
    const QUuid uuid(id);
    if (uuid.isNull())
        return;
    open(TextModuleEditorTarget{uuid});
}

void TextModuleEditorModel::openNew() {
    open(TextModuleEditorTarget{});
}

void TextModuleEditorModel::open(TextModuleEditorTarget target) {
    reset();
    target_ = std::move(target);
    open_ = true;
    loadDraftOnce();
    source_->setText(draft_.body);
    checkBody();
    Q_EMIT openChanged();
    Q_EMIT draftChanged();
    Q_EMIT aliasInputChanged();
    Q_EMIT saveErrorChanged();
    Q_EMIT choiceChanged();
}

void TextModuleEditorModel::close() {
    if (!open_)
        return;
    open_ = false;
    reset();
    Q_EMIT openChanged();
    Q_EMIT draftChanged();
    Q_EMIT aliasInputChanged();
    Q_EMIT shownSourceIssueChanged();
    Q_EMIT saveErrorChanged();
    Q_EMIT choiceChanged();
    Q_EMIT closed();
}

void TextModuleEditorModel::reset() {
    if (bodyCheck_) {
        bodyCheck_->cancel();
        bodyCheck_.reset();
    }
    target_ = {};
    draft_ = {};
    original_ = {};
    opened_.reset();
    overwriteConfirmed_ = false;
    loaded_ = false;
    aliasDraft_.clear();
    addingAlias_ = false;
    shownSourceIssue_.reset();
    analyseBody();
    saveError_.reset();
    choiceOpen_ = false;
    choiceEdit_.reset();
    if (choiceForm_)
        choiceForm_->deleteLater();
    choiceForm_ = nullptr;
}

void TextModuleEditorModel::loadDraftOnce() {
    if (loaded_)
        return;
    if (const auto module = moduleForTarget()) {
        draft_ = Draft{module->title, module->spokenAliases, module->bodySource, module->isEnabled};
        opened_ = *module;
    }
    original_ = draft_;
    loaded_ = true;
}

QString TextModuleEditorModel::screenTitle() const {
    if (target_.isNew())
        return tr("Neuer Textbaustein");
    return original_.title.isEmpty() ? tr("Textbaustein") : original_.title;
}

std::optional<TextModule> TextModuleEditorModel::moduleForTarget() const {
    if (!target_.id)
        return std::nullopt;
    for (const TextModule& module : store_.modules())
        if (module.id == *target_.id)
            return module;
    return std::nullopt;
}

void TextModuleEditorModel::setTitle(const QString& title) {
    if (!open_ || draft_.title == title)
        return;
    draft_.title = title;
    draftEdited(false);
}

void TextModuleEditorModel::setAliases(const QStringList& aliases) {
    if (!open_ || draft_.aliases == aliases)
        return;
    draft_.aliases = aliases;
    draftEdited(false);
}

void TextModuleEditorModel::setBody(const QString& body) {
    if (!open_ || draft_.body == body)
        return;
    draft_.body = body;
    if (!fromSource_)
        source_->setText(body);
    draftEdited(true);
}

void TextModuleEditorModel::setEnabled(bool enabled) {
    if (!open_ || draft_.enabled == enabled)
        return;
    draft_.enabled = enabled;
    draftEdited(false);
}

void TextModuleEditorModel::draftEdited(bool bodyChanged) {
    if (!overwriteConfirmed_)
        setSaveError(std::nullopt);
    if (bodyChanged)
        checkBody();
    Q_EMIT draftChanged();
}

void TextModuleEditorModel::analyseBody() {
    bodyParse_ = TextModuleDocument::parse(draft_.body);
    bodyBlank_ = TextModuleRules::trimmed(draft_.body).isEmpty();
    bodyIssue_ = TextModuleEditorTexts::bodyIssue(draft_.body, &bodyParse_);
}

void TextModuleEditorModel::checkBody() {
    if (bodyCheck_) {
        bodyCheck_->cancel();
        bodyCheck_.reset();
    }
    analyseBody();
    auto issue = bodyIssue_;
    if (!issue) {
        setShownSourceIssue(std::nullopt);
        return;
    }
    // Shown only once the user has paused; the next change of the body cancels the wait.
    bodyCheck_ = Scheduler::current().after(
        MainQueue::instance(), kIssueDelay,
        [self = QPointer(this), issue = std::move(issue)] {
            if (self)
                self->setShownSourceIssue(issue);
        },
        TimeBase::Continuous);
}

void TextModuleEditorModel::setShownSourceIssue(std::optional<QString> issue) {
    if (shownSourceIssue_ == issue)
        return;
    shownSourceIssue_ = std::move(issue);
    Q_EMIT shownSourceIssueChanged();
}

void TextModuleEditorModel::setSaveError(std::optional<QString> text) {
    if (saveError_ == text)
        return;
    saveError_ = std::move(text);
    Q_EMIT saveErrorChanged();
}

QString TextModuleEditorModel::trimmedTitle() const {
    return TextModuleRules::trimmed(draft_.title);
}

QStringList TextModuleEditorModel::trimmedAliases() const {
    QStringList trimmed;
    for (const QString& alias : draft_.aliases)
        trimmed.append(TextModuleRules::trimmed(alias));
    return trimmed;
}

std::optional<QString> TextModuleEditorModel::nameIssue() const {
    const QString title = trimmedTitle();
    if (title.isEmpty())
        return std::nullopt;
    const QStringList aliases = trimmedAliases();
    if (const auto code = TextModuleRules::validate(title, aliases, QStringLiteral("x"), 1)) {
        if (*code == QLatin1String("alias")) {
            // The first name the rule refused: too long, or without a single letter or digit.
            QStringList names{title};
            names.append(aliases);
            for (const QString& name : names) {
                const bool valid = TextModuleRules::isValidName(name);
                const bool keyed = !TextModuleRules::matchKey(name).isEmpty();
                if (!valid || !keyed) {
                    if (valid)
                        return TextModuleEditorTexts::nameWithoutLettersMessage();
                    break;
                }
            }
        }
        if (auto message = TextModuleEditorTexts::nameRuleMessage(*code))
            return message;
    }
    QSet<QString> keys{TextModuleRules::matchKey(title)};
    for (const QString& alias : aliases)
        keys.insert(TextModuleRules::matchKey(alias));
    for (const TextModule& module : store_.modules()) {
        if (target_.id && module.id == *target_.id)
            continue;
        for (const QString& key : textModuleMatchKeys(module))
            if (keys.contains(key))
                return TextModuleEditorTexts::nameTakenHint(module.title);
    }
    return std::nullopt;
}

std::optional<QString> TextModuleEditorModel::callPhrase() const {
    const QString title = trimmedTitle();
    if (title.isEmpty())
        return std::nullopt;
    return TextModuleCommandRules::spokenHint(settings_.mainLanguage(), title);
}

double TextModuleEditorModel::bodyHeight(double room) {
    return std::clamp(room, kShortestBodyHeight, kBodyHeight);
}

bool TextModuleEditorModel::canSave() const {
    if (!open_ || !loaded_ || trimmedTitle().isEmpty() || bodyBlank_)
        return false;
    if (nameIssue() || bodyIssue_)
        return false;
    return target_.isNew() || (hasChanges() && moduleForTarget().has_value());
}

QVariantList TextModuleEditorModel::fieldRows() const {
    QVariantList rows;
    if (!bodyParse_)
        return rows;
    int number = 0;
    for (const TextModuleField& field : bodyParse_->fields()) {
        QString name;
        if (const auto* jump = std::get_if<TextModuleFieldCase::Jump>(&field))
            name = jump->label;
        else
            name = std::get<TextModuleFieldCase::Choice>(field).options.join(QStringLiteral(", "));
        rows.append(QVariantMap{{QStringLiteral("number"), ++number},
                                {QStringLiteral("name"), name},
                                {QStringLiteral("kind"), TextModuleEditorTexts::fieldKindLine(field)}});
    }
    return rows;
}

QString TextModuleEditorModel::fieldsMessage() const {
    if (bodyBlank_ || bodyParse_)
        return QString();
    return tr("Felder erscheinen hier, sobald der Text stimmt.");
}

void TextModuleEditorModel::setAliasDraft(const QString& text) {
    if (aliasDraft_ == text)
        return;
    aliasDraft_ = text;
    Q_EMIT aliasInputChanged();
}

void TextModuleEditorModel::setAddingAlias(bool adding) {
    if (addingAlias_ == adding)
        return;
    addingAlias_ = adding;
    Q_EMIT aliasInputChanged();
}

void TextModuleEditorModel::commitAlias() {
    const QString alias = TextModuleRules::trimmed(aliasDraft_);
    aliasDraft_.clear();
    addingAlias_ = false;
    Q_EMIT aliasInputChanged();
    if (alias.isEmpty() || draft_.aliases.size() > 4)
        return;
    const QString key = TextModuleRules::matchKey(alias);
    if (key == TextModuleRules::matchKey(draft_.title))
        return;
    for (const QString& existing : draft_.aliases)
        if (key == TextModuleRules::matchKey(existing))
            return;
    setAliases(draft_.aliases + QStringList{alias});
}

void TextModuleEditorModel::cancelAlias() {
    aliasDraft_.clear();
    addingAlias_ = false;
    Q_EMIT aliasInputChanged();
}

void TextModuleEditorModel::removeAlias(const QString& alias) {
    QStringList aliases = draft_.aliases;
    aliases.removeAll(alias);
    setAliases(aliases);
}

void TextModuleEditorModel::copyCallPhrase() {
    const auto phrase = callPhrase();
    if (!phrase || phrase->size() < 2 || !pasteboard_)
        return;
    pasteboard_->clearContents();
    pasteboard_->setString(phrase->mid(1, phrase->size() - 2));
}

QString TextModuleEditorModel::saveLabel() const {
    return overwriteConfirmed_ ? tr("Überschreiben") : tr("Speichern");
}

TextModule TextModuleEditorModel::editedFrom(const TextModule& base) const {
    TextModule edited = base;
    edited.title = trimmedTitle();
    edited.spokenAliases = trimmedAliases();
    edited.bodySource = draft_.body;
    edited.isEnabled = draft_.enabled;
    return edited;
}

void TextModuleEditorModel::save() {
    if (!canSave())
        return;
    TextModuleStore::EditResult result;
    if (target_.isNew()) {
        const TextModule module =
            TextModuleStore::newModule(trimmedTitle(), trimmedAliases(), draft_.body, draft_.enabled);
        if (const auto error = store_.validateEdit(module, true))
            result = std::unexpected(*error);
        else
            result = store_.stageUpsert(module, 0);
    } else {
        const auto current = moduleForTarget();
        if (!current || !opened_) {
            setSaveError(TextModuleEditorTexts::deletedMeanwhileText());
            return;
        }
        const TextModule base = overwriteConfirmed_ ? *current : *opened_;
        result = store_.saveModule(editedFrom(base), base);
    }
    if (result) {
        close();
        return;
    }
    if (std::holds_alternative<TextModuleEditErrorCase::ChangedSinceOpened>(result.error())) {
        overwriteConfirmed_ = true;
        setSaveError(TextModuleEditorTexts::changedElsewhereOverwriteText());
        Q_EMIT saveErrorChanged();
        return;
    }
    setSaveError(TextModuleEditorTexts::editErrorMessage(result.error()));
}

void TextModuleEditorModel::duplicate() {
    if (!open_ || hasChanges())
        return;
    const auto module = moduleForTarget();
    if (!module)
        return;
    const auto result = store_.duplicateModule(*module);
    if (result)
        close();
    else
        setSaveError(TextModuleEditorTexts::editErrorMessage(result.error()));
}

void TextModuleEditorModel::requestDelete() {
    const auto module = moduleForTarget();
    if (!open_ || !module)
        return;
    ConfirmRequest request;
    request.title = tr("Textbaustein löschen?");
    request.message = tr("„%1“ wird auf allen deinen Geräten gelöscht.").arg(module->title);
    ConfirmRequest::Action remove;
    remove.label = tr("Löschen");
    remove.role = ConfirmRequest::Action::Role::destructive;
    const TextModuleEditorTarget target = target_;
    remove.handler = [self = QPointer(this), id = module->id, target] {
        if (!self)
            return;
        TextModuleStore& store = self->store_;
        const bool deleted = store.deleteModule(id);
        if (!self->open_ || self->target_ != target)
            return;
        if (deleted) {
            self->close();
            return;
        }
        // A module another device removed meanwhile is gone, not unwritable.
        if (!self->moduleForTarget())
            self->setSaveError(TextModuleEditorTexts::deletedMeanwhileText());
        else
            self->setSaveError(TextModuleEditorTexts::storageText());
    };
    request.actions.push_back(std::move(remove));
    request.cancelLabel = tr("Abbrechen");
    confirm_.raise(std::move(request));
}

void TextModuleEditorModel::leaveEditor() {
    if (!open_)
        return;
    if (!hasChanges()) {
        close();
        return;
    }
    ConfirmRequest request;
    request.title = tr("Änderungen verwerfen?");
    request.message = tr("Deine Änderungen an diesem Textbaustein gehen verloren.");
    ConfirmRequest::Action discard;
    discard.label = tr("Verwerfen");
    discard.role = ConfirmRequest::Action::Role::destructive;
    discard.handler = [self = QPointer(this), target = target_] {
        if (self && self->open_ && self->target_ == target)
            self->close();
    };
    request.actions.push_back(std::move(discard));
    request.cancelLabel = tr("Weiter bearbeiten");
    confirm_.raise(std::move(request));
}

void TextModuleEditorModel::insertJumpField() {
    if (!open_ || !source_->attached())
        return;
    const QString word = tr("Feld");
    const SourceRange selection = source_->selection();
    source_->focusArea();
    if (!source_->replace(selection, QStringLiteral("[[") + word + QStringLiteral("]]")))
        return;
    source_->select({selection.location + 2, word.size()});
}

void TextModuleEditorModel::openNewChoice() {
    if (open_)
        openChoiceForm(std::nullopt);
}

bool TextModuleEditorModel::openField(SourceRange range, const TextModuleField& field) {
    return open_ && loaded_ && handleFieldDoubleClick(range, field);
}

bool TextModuleEditorModel::handleFieldDoubleClick(SourceRange range, const TextModuleField& field) {
    if (const auto* choice = std::get_if<TextModuleFieldCase::Choice>(&field)) {
        openChoiceForm(ChoiceEdit{range, choice->options, choice->defaultIndex});
    } else if (source_->textArea()) {
        source_->focusArea();
        source_->select({range.location + 2, std::max<qsizetype>(0, range.length - 4)});
    }
    return true;
}

void TextModuleEditorModel::openChoiceForm(std::optional<ChoiceEdit> edit) {
    choiceEdit_ = std::move(edit);
    ++choiceToken_;
    if (choiceForm_)
        choiceForm_->deleteLater();
    const bool editing = choiceEdit_.has_value();
    choiceForm_ =
        new ChoiceFieldFormModel(editing, editing ? choiceEdit_->options : QStringList{QString(), QString()},
                                 editing ? choiceEdit_->preset : std::nullopt, this);
    connect(choiceForm_, &ChoiceFieldFormModel::confirmed, this, &TextModuleEditorModel::choiceConfirmed);
    connect(choiceForm_, &ChoiceFieldFormModel::cancelled, this, &TextModuleEditorModel::choiceCancelled);
    choiceOpen_ = true;
    Q_EMIT choiceChanged();
}

void TextModuleEditorModel::choiceConfirmed(const QString& token) {
    choiceOpen_ = false;
    if (source_->attached()) {
        if (choiceEdit_) {
            // Replaced only while the range still holds the choice that was double-clicked.
            const auto hit = fieldAt(choiceEdit_->range.location, source_->text());
            const auto* choice = hit ? std::get_if<TextModuleFieldCase::Choice>(&hit->field) : nullptr;
            if (hit && hit->range == choiceEdit_->range && choice &&
                choice->options == choiceEdit_->options && choice->defaultIndex == choiceEdit_->preset) {
                source_->focusArea();
                source_->replace(choiceEdit_->range, token);
            }
        } else {
            const SourceRange selection = source_->selection();
            source_->focusArea();
            source_->replace(selection, token);
        }
    }
    choiceEdit_.reset();
    Q_EMIT choiceChanged();
}

void TextModuleEditorModel::choiceCancelled() {
    choiceOpen_ = false;
    choiceEdit_.reset();
    Q_EMIT choiceChanged();
}

void TextModuleEditorModel::choiceDismissed() {
    if (!choiceOpen_)
        return;
    choiceOpen_ = false;
    Q_EMIT choiceChanged();
}

} // namespace zv
