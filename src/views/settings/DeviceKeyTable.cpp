#include "views/settings/DeviceKeyTable.h"

#include <QCoreApplication>

#include <set>

namespace zv::detail_DeviceKeyTable {

QString tr(const char* text) {
    return QCoreApplication::translate("DictationDeviceKeyTable", text);
}

} // namespace zv::detail_DeviceKeyTable

namespace zv {

std::vector<DeviceKeyRow> deviceKeyRows(const std::vector<DictationDeviceProduct>& connected) {
    using detail_DeviceKeyTable::tr;
    std::set<DictationDeviceKind> kinds;
    for (const DictationDeviceProduct& product : connected)
        kinds.insert(kindOf(product));
    const bool speechMike = kinds.contains(DictationDeviceKind::speechMike);
    const bool powerMic = kinds.contains(DictationDeviceKind::powerMic);
    const bool handheld = speechMike || powerMic;
    const bool footSwitch = kinds.contains(DictationDeviceKind::footSwitch);
    const std::pair<bool, DeviceKeyRow> table[] = {
        {handheld, {tr("Aufnahme"), tr("Diktat starten und beenden")}},
        {speechMike, {tr("Stopp, EOL"), tr("Diktat beenden")}},
        {speechMike, {tr("Vorlauf, Rücklauf"), tr("Nächstes oder vorheriges Feld")}},
        {powerMic, {tr("Tab-Tasten"), tr("Nächstes oder vorheriges Feld")}},
        {handheld, {tr("Command"), tr("Assistent")}},
        {handheld, {tr("Wiedergabe"), tr("Feld verankern oder lösen")}},
        {speechMike, {tr("Instruktion"), tr("Zum Feld springen")}},
        {footSwitch, {tr("Mittleres Pedal"), tr("Diktat halten")}},
        {footSwitch, {tr("Linkes, rechtes Pedal"), tr("Vorheriges oder nächstes Feld")}},
    };
    std::vector<DeviceKeyRow> rows;
    for (const auto& [shown, row] : table)
        if (shown)
            rows.push_back(row);
    return rows;
}

QVariantList deviceKeyRowList(const std::vector<DictationDeviceProduct>& connected) {
    QVariantList list;
    for (const DeviceKeyRow& row : deviceKeyRows(connected))
        list.push_back(
            QVariantMap{{QStringLiteral("button"), row.button}, {QStringLiteral("function"), row.function}});
    return list;
}

QString deviceRowLabel(const std::optional<QString>& modelLabel,
                       const std::vector<DictationDeviceProduct>& connected) {
    if (modelLabel)
        return *modelLabel;
    if (connected.empty())
        return QStringLiteral("SpeechMike");
    switch (kindOf(connected.front())) {
    case DictationDeviceKind::powerMic:
        return QStringLiteral("PowerMic");
    case DictationDeviceKind::footSwitch:
        return detail_DeviceKeyTable::tr("Fußschalter");
    case DictationDeviceKind::speechMike:
        break;
    }
    return QStringLiteral("SpeechMike");
}

} // namespace zv
