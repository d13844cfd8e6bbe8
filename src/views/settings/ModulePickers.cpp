#include "views/settings/ModulePickers.h"

#include "stores/ConfirmCenter.h"
#include "stores/SettingsStore.h"

#include <QCoreApplication>
#include <QPointer>

namespace zv::detail_ModulePickers {

QString tr(const char* text) {
    return QCoreApplication::translate("ModulePickers", text);
}

QString confirmEnding(HistoryRetention next) {
    switch (next) {
    case HistoryRetention::oneDay:
        return QCoreApplication::translate(
            "ModulePickers", " auf diesem Gerät, die älter als 1 Tag sind, werden gelöscht. Endgültig.");
    case HistoryRetention::sevenDays:
        return QCoreApplication::translate(
            "ModulePickers", " auf diesem Gerät, die älter als 7 Tage sind, werden gelöscht. Endgültig.");
    case HistoryRetention::thirtyDays:
        return QCoreApplication::translate(
            "ModulePickers", " auf diesem Gerät, die älter als 30 Tage sind, werden gelöscht. Endgültig.");
    case HistoryRetention::immediate:
        return QCoreApplication::translate(
            "ModulePickers",
            " (Transkripte und Audioaufnahmen) auf diesem Gerät werden sofort gelöscht. Neue werden gar "
            "nicht erst lokal gespeichert. Endgültig.");
    case HistoryRetention::unlimited:
        break;
    }
    return {};
}

} // namespace zv::detail_ModulePickers

namespace zv::modulepickers {

QVariantList modeOptions(const ContentModule& module) {
    return {QVariantMap{{QStringLiteral("value"), storageValue(ModuleModeAdaptive{})},
                        {QStringLiteral("label"), QCoreApplication::translate("ModulePickers", "Adaptiv")}},
            QVariantMap{{QStringLiteral("value"), storageValue(ModuleModeVertical{module.slug})},
                        {QStringLiteral("label"), module.displayName}}};
}

QString modeSelection(const SettingsStore& settings) {
    return storageValue(settings.moduleMode());
}

void pickMode(SettingsStore& settings, const QString& value) {
    if (const auto mode = moduleModeFromStorage(value))
        settings.setModuleMode(*mode);
}

QVariantList contextRows(const ContentModule& module) {
    QVariantList rows;
    for (const ContentModule::Context& context : module.contexts)
        rows.push_back(
            QVariantMap{{QStringLiteral("option"), context.key}, {QStringLiteral("label"), context.label}});
    return rows;
}

void pickContext(SettingsStore& settings, const QString& slug, const QString& key) {
    ContextSelection selection = settings.selectedContext();
    selection.insert(slug, key);
    settings.setSelectedContext(selection);
}

QVariantList retentionRows() {
    QVariantList rows{
        QVariantMap{{QStringLiteral("option"), QString()},
                    {QStringLiteral("label"),
                     QCoreApplication::translate("ModulePickers", "Wie allgemeine Einstellung")}}};
    for (const HistoryRetention r : RawCases<HistoryRetention>::all)
        rows.push_back(
            QVariantMap{{QStringLiteral("option"), toRaw(r)}, {QStringLiteral("label"), title(r)}});
    return rows;
}

std::optional<HistoryRetention> shownRetention(const SettingsStore& settings, const QString& slug) {
    const auto entry = settings.moduleRetention().constFind(slug);
    if (entry != settings.moduleRetention().constEnd()) {
        if (const auto* chosen = std::get_if<RetentionExplicit>(&entry.value()))
            return chosen->period;
        return std::nullopt;
    }
    if (const ContentModule* module = ContentModule::find(slug))
        return module->defaultRetention;
    return std::nullopt;
}

QString retentionSelection(const SettingsStore& settings, const QString& slug) {
    const auto shown = shownRetention(settings, slug);
    return shown ? toRaw(*shown) : QString();
}

std::optional<qint64> retentionLength(HistoryRetention retention) {
    if (const auto period = retentionPeriod(retention))
        return period->count();
    return std::nullopt;
}

bool isStricter(HistoryRetention next, HistoryRetention current) {
    const auto nextLength = retentionLength(next);
    if (!nextLength)
        return false;
    const auto currentLength = retentionLength(current);
    return !currentLength || *nextLength < *currentLength;
}

RetentionConfirmation retentionConfirmation(const ContentModule& module, HistoryRetention next) {
    using detail_ModulePickers::tr;
    const QString titleNoun = module.copy.retentionConfirmTitleNoun;
    RetentionConfirmation texts;
    texts.title =
        next == HistoryRetention::immediate
            ? QCoreApplication::translate("ModulePickers", "Lokale Speicherung für %1 deaktivieren?")
                  .arg(titleNoun)
            : QCoreApplication::translate("ModulePickers", "Auto-Löschung für %1 aktivieren?").arg(titleNoun);
    texts.message = QCoreApplication::translate("ModulePickers", "Alle ") + module.copy.retentionConfirmNoun +
                    detail_ModulePickers::confirmEnding(next);
    return texts;
}

void storeRetention(SettingsStore& settings, const QString& slug,
                    const std::optional<HistoryRetention>& choice) {
    ModuleRetentionMap map = settings.moduleRetention();
    if (choice)
        map.insert(slug, RetentionExplicit{*choice});
    else
        map.insert(slug, RetentionFollowsGeneral{});
    settings.setModuleRetention(map);
}

RetentionPick pickRetention(SettingsStore& settings, ConfirmCenter& confirm, const QString& slug,
                            const std::optional<HistoryRetention>& choice) {
    if (choice == shownRetention(settings, slug))
        return RetentionPick::ignored;
    const ContentModule* module = ContentModule::find(slug);
    if (!module)
        return RetentionPick::ignored;
    const HistoryRetention current = settings.effectiveRetention(slug);
    const HistoryRetention next = choice.value_or(settings.transcriptRetention());
    if (!isStricter(next, current)) {
        storeRetention(settings, slug, choice);
        return RetentionPick::stored;
    }
    const RetentionConfirmation texts = retentionConfirmation(*module, next);
    ConfirmRequest request;
    request.title = texts.title;
    request.message = texts.message;
    request.cancelLabel = QCoreApplication::translate("ModulePickers", "Abbrechen");
    ConfirmRequest::Action activate;
    activate.label = QCoreApplication::translate("ModulePickers", "Aktivieren");
    activate.role = ConfirmRequest::Action::Role::destructive;
    activate.handler = [settings = QPointer<SettingsStore>(&settings), slug, choice] {
        if (settings)
            storeRetention(*settings, slug, choice);
    };
    request.actions.push_back(std::move(activate));
    confirm.raise(std::move(request));
    return RetentionPick::confirmationRequested;
}

} // namespace zv::modulepickers
