#include "models/ContentModule.h"
#include "models/DictationCommand.h"
#include "models/EditCommand.h"
#include "models/Language.h"
#include "models/ModuleMode.h"
#include "models/WritingStyle.h"
#include "stores/SettingsStore.h"
#include "stream/DictationConfig.h"

namespace zv {

namespace detail_DictationConfigBuilder {

constexpr int kMaxModuleNames = 100;

bool isListedLanguage(const QString& code) {
    for (const char16_t* listed : Language::allCodes())
        if (code == QStringView(listed))
            return true;
    return false;
}

// "Textbaustein"/"Text baustein" for German, "Text block" for English (German first).
QStringList textModuleTriggerWords(const QString& language) {
    QStringList words;
    const QString lower = language.toLower();
    if (DictationConfig::isGermanLanguage(lower))
        words << QStringLiteral("Textbaustein") << QStringLiteral("Text baustein");
    if (lower == u"en" || lower.startsWith(u"en-") || lower.startsWith(u"en_"))
        words << QStringLiteral("Text block");
    return words;
}

} // namespace detail_DictationConfigBuilder

QString DictationConfig::resolveModuleContext(const SettingsStore& settings,
                                              const std::optional<QString>& appCategory,
                                              const std::optional<QString>& explicitModule) {
    if (explicitModule)
        if (const ContentModule* module = ContentModule::find(*explicitModule))
            return settings.selectedContext(module->slug);
    if (const auto* vertical = std::get_if<ModuleModeVertical>(&settings.moduleMode())) {
        if (const ContentModule* module = ContentModule::find(vertical->slug))
            return settings.selectedContext(module->slug);
        return QStringLiteral("default");
    }
    if (appCategory && !appCategory->isEmpty()) {
        if (const ContentModule* module = ContentModule::find(*appCategory))
            return settings.selectedContext(module->slug);
        return *appCategory;
    }
    return QStringLiteral("default");
}

DictationConfig DictationConfig::makeForDictation(const SettingsStore& settings, const Inputs& in) {
    using namespace detail_DictationConfigBuilder;
    DictationConfig c;
    const bool tester = settings.testerUIActive();
    const bool commandsActive = in.commandsActive.value_or(settings.voiceEditCommands());

    QString context = resolveModuleContext(settings, in.appCategory, in.explicitModule);

    for (const Inputs::Rule& rule : in.replacementRules)
        if (rule.enabled)
            c.wordReplacements.push_back({rule.original, rule.replacement});

    const StyleFlags style = settings.styleFlags(context);
    if (style.dropFinalPeriod)
        c.dropFinalPeriod = true;
    if (style.fewerCommas)
        c.fewerCommas = true;

    if (tester)
        c.disabledCommands = DictationCommandSpec::disabledPhrases(settings.disabledCommands());
    c.sttEngine = selectedSttEngine(tester, settings.testerSttEngine());

    const bool contextIsModule = ContentModule::lookup(context) != nullptr;
    const QString target = settings.translationTargetLanguage().toLower();
    const bool translating = in.translationOverride.value_or(settings.translationEnabled()) &&
                             isListedLanguage(target) && !contextIsModule;
    c.language.main = translating ? settings.effectiveTranslationSourceLanguage() : settings.mainLanguage();

    // The edit commands' phrases, so that the service hears them as words: every command's in live
    // output or a forced style, the basic ones otherwise.
    QStringList hints;
    if (commandsActive)
        hints =
            EditCommandSpec::vocabularyPhrases(c.language.main, settings.directOutput() || in.styleForced);

    QStringList triggerWords;
    if (in.textModuleNames) {
        triggerWords = textModuleTriggerWords(c.language.main);
        const QStringList names = in.textModuleNames->mid(0, kMaxModuleNames);
        c.dictionary = mergeTerms(triggerWords, in.manualWords + settings.quickTriggers() +
                                                    settings.dialogTriggers() + hints + names);
    } else {
        c.dictionary =
            mergeTerms(in.manualWords, settings.quickTriggers() + settings.dialogTriggers() + hints);
    }

    const bool german = isGermanLanguage(settings.mainLanguage());
    const EnhancementLevel level = settings.effectiveEnhancementLevel();
    const bool open = !in.styleForced || level == EnhancementLevel::compareB || translating || !german;
    c.punctuationMode = open ? QStringLiteral("keep") : QStringLiteral("removeAll");
    c.zodiMarkers = open && (level == EnhancementLevel::light || level == EnhancementLevel::full);

    c.context = settings.cleanupCategory(context).value_or(context);

    c.language.additional = settings.additionalLanguages();
    c.multilingual = tester ? settings.multilingual() : true;
    c.removeFillerWords = tester && settings.removeFillerWords();
    c.fillerWords = tester ? settings.fillerWords() : QStringList();
    c.lowercase = settings.effectiveLowercaseOutput();

    if (translating) {
        c.targetLanguage = target;
        c.dictionaryTerms =
            mergeTerms(settings.quickTriggers() + settings.dialogTriggers() + triggerWords, in.manualWords);
    }
    c.precedingContext = in.precedingContext;
    c.sourceDictationId = in.sourceDictationId;
    return c;
}

} // namespace zv
