#include "views/module-setup/ModuleSetupCardModel.h"

#include "devices/DictationDeviceController.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "foundation/UserDefaults.h"
#include "models/ZVIcon.h"
#include "stores/DictionaryStore.h"
#include "stores/SettingsStore.h"
#include "stream/DictationConfig.h"
#include "views/settings/DeviceKeyTable.h"
#include "views/settings/ModuleSettingsModel.h"

#include <QCoreApplication>

namespace zv::detail_ModuleSetupCardModel {

QString tr(const char* text) {
    return QCoreApplication::translate("ModuleSetupCard", text);
}

const QString kRetentionNoticeShown = QStringLiteral("retentionNoticeShown.");
const QString kPresetApplied = QStringLiteral("moduleSetupPresetApplied.");
const QString kWelcomeShown = QStringLiteral("welcomeShown.");

bool hasVisibleText(const QString& text) {
    for (const QChar c : text)
        if (!c.isSpace())
            return true;
    return false;
}

// Spaces and tabs removed at both ends.
QString trimHorizontal(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    const auto horizontal = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (begin < end && horizontal(text[begin]))
        ++begin;
    while (end > begin && horizontal(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

// Whether `mode` leaves the module `slug` to its recognised programs: adaptive does, and so does a
// mode fixed to another module; only a mode fixed to this module applies it in every program.
bool leavesToRecognisedPrograms(const ModuleMode& mode, const QString& slug) {
    const auto* fixed = std::get_if<ModuleModeVertical>(&mode);
    return !(fixed && fixed->slug == slug);
}

} // namespace zv::detail_ModuleSetupCardModel

namespace zv {

std::optional<ModuleSetupCardModel::Page> ModuleSetupCardModel::pageFromRaw(int raw) {
    if (raw < 0 || raw > 5)
        return std::nullopt;
    return Page(raw);
}

ModuleSetupCardModel::ModuleSetupCardModel(SettingsStore& settings, DictionaryStore* dictionary,
                                           DictationDeviceController* devices, const ModuleViews* moduleViews,
                                           SetupPractice& practice)
    : settings_(settings), dictionary_(dictionary), devices_(devices), moduleViews_(moduleViews),
      practice_(practice), module_(ContentModule::all().front()) {
    for (const auto signal : {&SettingsStore::moduleModeChanged, &SettingsStore::mainLanguageChanged,
                              &SettingsStore::primaryShortcutChanged, &SettingsStore::quickTriggersChanged,
                              &SettingsStore::autoDictionaryLearningChanged})
        connect(&settings_, signal, this, &ModuleSetupCardModel::changed);
    if (devices_) {
        for (const auto signal :
             {&DictationDeviceController::isConnectedChanged, &DictationDeviceController::modelLabelChanged,
              &DictationDeviceController::connectedProductsChanged})
            connect(devices_, signal, this, &ModuleSetupCardModel::changed);
    }
}

ModuleSetupCardModel::~ModuleSetupCardModel() {
    cancelTimers();
}

void ModuleSetupCardModel::cancelTimers() {
    hintTimer_.cancel();
    focusTimer_.cancel();
    checkTimer_.cancel();
}

void ModuleSetupCardModel::open(const ContentModule& module, bool startsWithWelcome) {
    if (open_)
        disappear();
    module_ = module;
    open_ = true;
    startsWithWelcome_ = startsWithWelcome;
    page_ = startsWithWelcome ? Page::welcome : Page::place;
    forward_ = true;
    placeChoice_.reset();
    practiceText_.clear();
    practiceDone_ = false;
    practiceResultSeen_ = false;
    firstRunPrepared_ = false;
    nameInput_.clear();
    savedNames_.clear();
    nameError_.reset();
    lockedHintShown_ = false;
    Q_EMIT changed();
    arrive(std::nullopt);
}

UserDefaults& ModuleSetupCardModel::settingsDefaults() const {
    return settings_.defaults();
}

void ModuleSetupCardModel::disappear() {
    if (!open_)
        return;
    open_ = false;
    cancelTimers();
    endPractice();
}

// ---- Frame ----

QString ModuleSetupCardModel::stepText() const {
    return QCoreApplication::translate("ModuleSetupCard", "Schritt %1 von %2").arg(int(page_)).arg(5);
}

QString ModuleSetupCardModel::pageTitle() const {
    using detail_ModuleSetupCardModel::tr;
    switch (page_) {
    case Page::place:
        return module_.copy.setupRecognizedChoiceTitle
                   ? QCoreApplication::translate("ModuleSetupCard", "Wo dokumentieren Sie?")
                   : QCoreApplication::translate("ModuleSetupCard", "Fachsprache und Aufbewahrung");
    case Page::punctuation:
        return german() ? QCoreApplication::translate("ModuleSetupCard", "Zeichensetzung")
                        : QCoreApplication::translate("ModuleSetupCard", "Fachsprache ausprobieren");
    case Page::fields:
        return QCoreApplication::translate("ModuleSetupCard", "Felder und Diktiergerät");
    case Page::vocabulary:
        return QCoreApplication::translate("ModuleSetupCard", "Eigenes Vokabular");
    case Page::welcome:
    case Page::done:
        break;
    }
    return {};
}

int ModuleSetupCardModel::contentSpacing() const {
    switch (page_) {
    case Page::place:
        return 20;
    case Page::punctuation:
        return 14;
    case Page::fields:
        return 18;
    case Page::vocabulary:
        return 16;
    case Page::welcome:
    case Page::done:
        break;
    }
    return 12;
}

QString ModuleSetupCardModel::continueTitle() const {
    return page_ == Page::done ? QCoreApplication::translate("ModuleSetupCard", "Starten")
                               : QCoreApplication::translate("ModuleSetupCard", "Weiter");
}

bool ModuleSetupCardModel::continueUnlocked() const {
    switch (page_) {
    case Page::place:
        return !module_.copy.setupRecognizedChoiceTitle || placeChoice_.has_value();
    case Page::punctuation:
        return practiceDone_;
    default:
        return true;
    }
}

QString ModuleSetupCardModel::lockedHint() const {
    using detail_ModuleSetupCardModel::tr;
    switch (page_) {
    case Page::place:
        return QCoreApplication::translate("ModuleSetupCard", "Wählen Sie, wo Sie dokumentieren.");
    case Page::punctuation:
        return practice_.needsAccessibility()
                   ? QCoreApplication::translate("ModuleSetupCard",
                                                 "Erlauben Sie zuerst die Bedienungshilfen.")
                   : QCoreApplication::translate("ModuleSetupCard",
                                                 "Diktieren Sie den Beispielsatz oder einen eigenen.");
    default:
        return {};
    }
}

// ---- Pages ----

QString ModuleSetupCardModel::welcomeImage() const {
    return QStringLiteral("qrc:/zv/artwork/%1.svg").arg(module_.copy.welcomeImage);
}

ModuleSettingsModel* ModuleSetupCardModel::pickers() const {
    return moduleViews_ ? moduleViews_->model(module_.slug) : nullptr;
}

QString ModuleSetupCardModel::modeSelection() const {
    const ModuleMode shown =
        detail_ModuleSetupCardModel::leavesToRecognisedPrograms(settings_.moduleMode(), module_.slug)
            ? ModuleMode(ModuleModeAdaptive{})
            : settings_.moduleMode();
    return storageValue(shown);
}

bool ModuleSetupCardModel::german() const {
    return DictationConfig::isGermanLanguage(settings_.mainLanguage());
}

bool ModuleSetupCardModel::showsAccessibilityStage() const {
    return !practiceDone_ && practice_.needsAccessibility();
}

void ModuleSetupCardModel::setPracticeText(const QString& text) {
    if (practiceText_ == text)
        return;
    practiceText_ = text;
    Q_EMIT changed();
    checkPracticeDone();
}

QVariantMap ModuleSetupCardModel::primaryShortcut() const {
    const DictationShortcut& s = settings_.primaryShortcut();
    QVariantMap map{{QStringLiteral("modifiers"), qulonglong(s.modifiers)},
                    {QStringLiteral("isFnKey"), s.isFnKey},
                    {QStringLiteral("display"), s.display}};
    if (s.keyCode)
        map.insert(QStringLiteral("keyCode"), int(*s.keyCode));
    return map;
}

QString ModuleSetupCardModel::deviceHint() const {
    if (!devices_ || devices_->connectedMicrophoneProducts().empty())
        return {};
    const auto label = devices_->modelLabel();
    if (!label)
        return {};
    return QCoreApplication::translate("ModuleSetupCard", "Oder halten Sie die Aufnahmetaste Ihres %1.")
        .arg(*label);
}

QString ModuleSetupCardModel::confirmationLine() const {
    if (std::holds_alternative<ModuleModeAdaptive>(settings_.moduleMode()) &&
        module_.copy.setupSuccessRecognized)
        return *module_.copy.setupSuccessRecognized;
    return QCoreApplication::translate("ModuleSetupCard", "So diktieren Sie ab jetzt in jedem Programm.");
}

bool ModuleSetupCardModel::hasDevices() const {
    return devices_ && !devices_->connectedProducts().empty();
}

QString ModuleSetupCardModel::modelLabel() const {
    return devices_ ? devices_->modelLabel().value_or(QString()) : QString();
}

QVariantList ModuleSetupCardModel::keyRows() const {
    return devices_ ? deviceKeyRowList(devices_->connectedProducts()) : QVariantList{};
}

QString ModuleSetupCardModel::moduleIcon() const {
    return toRaw(module_.icon);
}

void ModuleSetupCardModel::setNameInput(const QString& text) {
    if (nameInput_ == text)
        return;
    nameInput_ = text;
    Q_EMIT changed();
}

bool ModuleSetupCardModel::canSaveNames() const {
    return !detail_ModuleSetupCardModel::trimHorizontal(nameInput_).isEmpty();
}

QString ModuleSetupCardModel::nameStatus() const {
    if (nameError_)
        return *nameError_;
    if (!savedNames_.isEmpty())
        return QCoreApplication::translate("ModuleSetupCard", "Gespeichert: ") +
               savedNames_.join(QStringLiteral(", "));
    return {};
}

bool ModuleSetupCardModel::learningHintShown() const {
    return settings_.autoDictionaryLearning();
}

QString ModuleSetupCardModel::wakePhrase() const {
    const QStringList& triggers = settings_.quickTriggers();
    return triggers.isEmpty() ? QStringLiteral("hey voice") : triggers.front();
}

QString ModuleSetupCardModel::assistantHint() const {
    return QCoreApplication::translate("ModuleSetupCard",
                                       "Markieren Sie einen Text und sagen Sie „%1, kürze das“. Dann "
                                       "überarbeitet der Assistent die Stelle.")
        .arg(wakePhrase());
}

// ---- Moves ----

void ModuleSetupCardModel::goTo(int raw) {
    const auto target = pageFromRaw(raw);
    if (!open_ || !target)
        return;
    const Page from = page_;
    forward_ = int(from) < raw;
    page_ = *target;
    hintTimer_.cancel();
    lockedHintShown_ = false;
    Q_EMIT changed();
    if (from != page_)
        arrive(from);
}

void ModuleSetupCardModel::advance() {
    if (page_ == Page::done) {
        close();
        return;
    }
    goTo(int(page_) + 1);
}

void ModuleSetupCardModel::continuePressed() {
    if (continueUnlocked()) {
        advance();
        return;
    }
    lockedHintShown_ = true;
    ++shakeToken_;
    Q_EMIT changed();
    hintTimer_.cancel();
    hintTimer_ = Scheduler::current().after(MainQueue::instance(), kLockedHintHold, [self = QPointer(this)] {
        if (!self)
            return;
        self->lockedHintShown_ = false;
        Q_EMIT self->changed();
    });
}

void ModuleSetupCardModel::goBack() {
    switch (page_) {
    case Page::welcome:
        return;
    case Page::place:
        if (startsWithWelcome_)
            goTo(int(Page::welcome));
        return;
    default:
        goTo(int(page_) - 1);
    }
}

void ModuleSetupCardModel::close() {
    if (!open_)
        return;
    Q_EMIT closeRequested();
}

void ModuleSetupCardModel::choosePlace(bool recognized) {
    placeChoice_ = recognized;
    if (recognized)
        settings_.setModuleMode(ModuleModeAdaptive{});
    else
        settings_.setModuleMode(ModuleModeVertical{module_.slug});
    Q_EMIT changed();
}

void ModuleSetupCardModel::arrive(std::optional<Page> from) {
    if (from == Page::punctuation)
        endPractice();
    if (page_ == Page::punctuation)
        startPractice();
    if (page_ == Page::place) {
        applyPreset();
        if (module_.hasOwnRetention)
            settings_.defaults().setBool(detail_ModuleSetupCardModel::kRetentionNoticeShown + module_.slug,
                                         true);
    }
}

void ModuleSetupCardModel::applyPreset() {
    using namespace detail_ModuleSetupCardModel;
    if (firstRunPrepared_)
        return;
    firstRunPrepared_ = true;
    UserDefaults& defaults = settings_.defaults();
    if (module_.copy.setupRecognizedChoiceTitle) {
        if (placeChoice_ || !defaults.boolValue(kWelcomeShown + module_.slug).value_or(false))
            return;
        // Always this module is the row "in every program".
        placeChoice_ = leavesToRecognisedPrograms(settings_.moduleMode(), module_.slug);
        Q_EMIT changed();
        return;
    }
    if (defaults.boolValue(kPresetApplied + module_.slug).value_or(false))
        return;
    defaults.setBool(kPresetApplied + module_.slug, true);
    if (!std::holds_alternative<ModuleModeAdaptive>(settings_.moduleMode()))
        return;
    for (const ContentModule& other : ContentModule::all())
        if (other.slug != module_.slug)
            return;
    settings_.setModuleMode(ModuleModeVertical{module_.slug});
}

// ---- Practice ----

void ModuleSetupCardModel::startPractice() {
    if (!practice_.applicationActive())
        return;
    practice_.setPracticeSlug(module_.slug);
    practice_.setDemoUnlocked(true);
    focusTimer_.cancel();
    focusTimer_ = Scheduler::current().after(MainQueue::instance(), kFocusDelay, [self = QPointer(this)] {
        if (self && self->open_ && self->page_ == Page::punctuation)
            Q_EMIT self->focusPracticeField();
    });
}

void ModuleSetupCardModel::endPractice() {
    focusTimer_.cancel();
    const auto current = practice_.practiceSlug();
    if (!(current && *current != module_.slug))
        practice_.setPracticeSlug(std::nullopt);
    practice_.setDemoUnlocked(false);
}

void ModuleSetupCardModel::applicationActiveChanged(bool active) {
    if (!open_ || page_ != Page::punctuation)
        return;
    if (active)
        startPractice();
    else
        endPractice();
}

void ModuleSetupCardModel::practiceResultArrived(const std::optional<QString>& result) {
    if (!open_ || page_ != Page::punctuation || practiceDone_ || !result || result->isEmpty())
        return;
    practiceResultSeen_ = true;
    checkTimer_.cancel();
    checkTimer_ =
        Scheduler::current().after(MainQueue::instance(), kPracticeCheckDelay, [self = QPointer(this)] {
            if (self)
                self->checkPracticeDone();
        });
}

void ModuleSetupCardModel::checkPracticeDone() {
    if (!open_ || page_ != Page::punctuation || practiceDone_ || !practiceResultSeen_ ||
        !detail_ModuleSetupCardModel::hasVisibleText(practiceText_))
        return;
    practiceDone_ = true;
    Q_EMIT changed();
}

// ---- Names ----

void ModuleSetupCardModel::saveNames() {
    using detail_ModuleSetupCardModel::tr;
    const QStringList pieces = nameInput_.split(u',', Qt::SkipEmptyParts);
    DictionaryStore::AddWordsResult result;
    if (dictionary_)
        result = dictionary_->addWords(pieces);
    if (!result.added.isEmpty()) {
        nameError_.reset();
        savedNames_ += result.added;
        nameInput_.clear();
        Q_EMIT changed();
        return;
    }
    using O = DictionaryStore::EntryOutcome;
    const auto outcome = result.rejection;
    if (outcome == O::tooLong || outcome == O::tooManyWords)
        nameError_ = QCoreApplication::translate("ModuleSetupCard",
                                                 "Bitte einzelne Wörter oder kurze Begriffe – keine Sätze.");
    else if (outcome == O::duplicate)
        nameError_ = QCoreApplication::translate("ModuleSetupCard", "Schon im Wörterbuch.");
    else
        nameError_ = QCoreApplication::translate("ModuleSetupCard", "Bitte einen Begriff eingeben.");
    Q_EMIT changed();
}

} // namespace zv
