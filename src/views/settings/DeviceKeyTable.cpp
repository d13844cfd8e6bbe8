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
        {handheld,
         {QCoreApplication::translate("DictationDeviceKeyTable", "Aufnahme"),
          QCoreApplication::translate("DictationDeviceKeyTable", "Diktat starten und beenden")}},
        {speechMike,
         {QCoreApplication::translate("DictationDeviceKeyTable", "Stopp, EOL"),
          QCoreApplication::translate("DictationDeviceKeyTable", "Diktat beenden")}},
        {speechMike,
         {QCoreApplication::translate("DictationDeviceKeyTable", "Vorlauf, Rücklauf"),
          QCoreApplication::translate("DictationDeviceKeyTable", "Nächstes oder vorheriges Feld")}},
        {powerMic,
         {QCoreApplication::translate("DictationDeviceKeyTable", "Tab-Tasten"),
          QCoreApplication::translate("DictationDeviceKeyTable", "Nächstes oder vorheriges Feld")}},
        {handheld,
         {QCoreApplication::translate("DictationDeviceKeyTable", "Command"),
          QCoreApplication::translate("DictationDeviceKeyTable", "Assistent")}},
        {handheld,
         {QCoreApplication::translate("DictationDeviceKeyTable", "Wiedergabe"),
          QCoreApplication::translate("DictationDeviceKeyTable", "Feld verankern oder lösen")}},
        {speechMike,
         {QCoreApplication::translate("DictationDeviceKeyTable", "Instruktion"),
          QCoreApplication::translate("DictationDeviceKeyTable", "Zum Feld springen")}},
        {footSwitch,
         {QCoreApplication::translate("DictationDeviceKeyTable", "Mittleres Pedal"),
          QCoreApplication::translate("DictationDeviceKeyTable", "Diktat halten")}},
        {footSwitch,
         {QCoreApplication::translate("DictationDeviceKeyTable", "Linkes, rechtes Pedal"),
          QCoreApplication::translate("DictationDeviceKeyTable", "Vorheriges oder nächstes Feld")}},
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
        return QCoreApplication::translate("DictationDeviceKeyTable", "Fußschalter");
    case DictationDeviceKind::speechMike:
        break;
    }
    return QStringLiteral("SpeechMike");
}

} // namespace zv
