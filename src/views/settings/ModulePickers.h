#pragma once
// The choices of one content module: its mode (adaptive or always this module), its context and
// how long its dictations stay on this device. Each reads the settings store as it is now and
// writes the user's pick back; only a shorter retention waits for a confirmation.

#include "models/ContentModule.h"
#include "models/Retention.h"

#include <QString>
#include <QVariantList>

#include <optional>

namespace zv {

class ConfirmCenter;
class SettingsStore;

namespace modulepickers {

// {value, label}: "adaptive" ("Adaptiv"), then "vertical:<slug>" (the module's name).
QVariantList modeOptions(const ContentModule& module);
// The stored mode in the same form.
QString modeSelection(const SettingsStore& settings);
void pickMode(SettingsStore& settings, const QString& value);

// {option: key, label} per context, in catalogue order.
QVariantList contextRows(const ContentModule& module);
void pickContext(SettingsStore& settings, const QString& slug, const QString& key);

// "Wie allgemeine Einstellung" (empty value), then the five retentions by their raw values.
QVariantList retentionRows();
// What the retention picker shows: none stands for following the general retention.
std::optional<HistoryRetention> shownRetention(const SettingsStore& settings, const QString& slug);
QString retentionSelection(const SettingsStore& settings, const QString& slug);

// How long a retention keeps a dictation, in seconds; none for unlimited.
std::optional<qint64> retentionLength(HistoryRetention retention);
// `next` keeps dictations for a shorter time than `current` (equal lengths are not stricter).
bool isStricter(HistoryRetention next, HistoryRetention current);

struct RetentionConfirmation {
    QString title;
    QString message;
    bool operator==(const RetentionConfirmation&) const = default;
};
// The dialog's texts for a module whose retention becomes `next`.
RetentionConfirmation retentionConfirmation(const ContentModule& module, HistoryRetention next);

enum class RetentionPick { ignored, stored, confirmationRequested };
// A pick of the retention row `choice` (none: follow the general retention): ignored when it is
// the shown value or the slug names no module; stored at once unless it shortens how long the
// module's dictations stay, in which case the confirm centre asks first.
RetentionPick pickRetention(SettingsStore& settings, ConfirmCenter& confirm, const QString& slug,
                            const std::optional<HistoryRetention>& choice);
// Writes the module's retention entry (other modules' entries stay).
void storeRetention(SettingsStore& settings, const QString& slug,
                    const std::optional<HistoryRetention>& choice);

} // namespace modulepickers

} // namespace zv
