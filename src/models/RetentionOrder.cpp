#include "models/RetentionOrder.h"

#include <QObject>

namespace zv {

int retentionRank(HistoryRetention retention) {
    switch (retention) {
    case HistoryRetention::unlimited:
        return 0;
    case HistoryRetention::thirtyDays:
        return 1;
    case HistoryRetention::sevenDays:
        return 2;
    case HistoryRetention::oneDay:
        return 3;
    case HistoryRetention::immediate:
        return 4;
    }
    return 0;
}

bool isStricterRetention(HistoryRetention candidate, HistoryRetention than) {
    return retentionRank(candidate) > retentionRank(than);
}

RetentionChange retentionChange(HistoryRetention from, HistoryRetention to) {
    if (from == to)
        return RetentionChange::none;
    if (!isStricterRetention(to, from))
        return RetentionChange::write;
    return to == HistoryRetention::immediate ? RetentionChange::confirmNoLocal
                                             : RetentionChange::confirmAutoDelete;
}

QString generalRetentionConfirmTitle(HistoryRetention to) {
    return to == HistoryRetention::immediate ? QObject::tr("Lokale Speicherung deaktivieren?")
                                             : QObject::tr("Auto-Löschung aktivieren?");
}

QString generalRetentionConfirmMessage(HistoryRetention to, bool moduleException) {
    if (to == HistoryRetention::immediate) {
        return moduleException
                   ? QObject::tr(
                         "Alle Transkripte und Audioaufnahmen auf diesem Gerät werden sofort gelöscht, neue "
                         "gar nicht erst gespeichert – ausgenommen Spezialdiktate (z. B. Medizin oder "
                         "Recht): für sie gilt weiterhin die eigene Aufbewahrung, einstellbar im jeweiligen "
                         "Modul. Endgültig.")
                   : QObject::tr(
                         "Alle Transkripte und Audioaufnahmen auf diesem Gerät werden sofort gelöscht. Neue "
                         "Diktate werden gar nicht erst lokal gespeichert. Endgültig.");
    }
    QString age;
    switch (to) {
    case HistoryRetention::oneDay:
        age = QObject::tr("1 Tag");
        break;
    case HistoryRetention::sevenDays:
        age = QObject::tr("7 Tage");
        break;
    case HistoryRetention::thirtyDays:
        age = QObject::tr("30 Tage");
        break;
    default:
        return {};
    }
    return moduleException
               ? QObject::tr(
                     "Alle Transkripte und Audioaufnahmen auf diesem Gerät, die älter als %1 sind, werden "
                     "gelöscht – ausgenommen Spezialdiktate (z. B. Medizin oder Recht): für sie gilt die "
                     "eigene Aufbewahrung, einstellbar im jeweiligen Modul. Endgültig.")
                     .arg(age)
               : QObject::tr(
                     "Alle Transkripte und Audioaufnahmen auf diesem Gerät, die älter als %1 sind, werden "
                     "gelöscht. Endgültig.")
                     .arg(age);
}

} // namespace zv
