#include "views/agentpanel/AgentKarten.h"

#include <QCoreApplication>

namespace zv {

namespace detail_AgentKarten {

QString tr(const char* text) {
    return QCoreApplication::translate("AgentPanel", text);
}

bool istZeilenumbruch(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

bool istWaagrecht(QChar c) {
    return c.isSpace() && !istZeilenumbruch(c);
}

} // namespace detail_AgentKarten

std::optional<RundenElement> agentRundenElement(const AgentHoerrunde::Zustand& zustand) {
    using Art = AgentHoerrunde::Zustand::Art;
    switch (zustand.art) {
    case Art::ruhe:
        return std::nullopt;
    case Art::liestVor:
        return RundenElement{zustand.itemId, false};
    case Art::hoert:
        return RundenElement{zustand.itemId, true};
    }
    return std::nullopt;
}

bool agentNochOffen(const AgentInboxItem& item) {
    return !item.requestState || isOpenRequestState(*item.requestState);
}

bool agentAnfrageLaeuft(const AgentInboxItem& item) {
    return item.requestState && isOpenRequestState(*item.requestState);
}

bool agentIstOffeneFreigabe(const AgentInboxItem& item) {
    return item.eventKind == AgentEventKind::permission && item.requestState == AgentRequestState::open;
}

std::optional<QString> agentKarteFuer(const QList<SessionKarte>& karten, const QUuid& itemId) {
    for (const SessionKarte& karte : karten) {
        for (const AgentInboxItem& item : karte.alle) {
            if (item.id == itemId)
                return karte.id;
        }
    }
    return std::nullopt;
}

QString agentAlterText(WallTime seit, WallTime jetzt) {
    using namespace std::chrono;
    const qint64 s = duration_cast<seconds>(jetzt - seit).count();
    if (s <= 59)
        return QCoreApplication::translate("AgentPanel", "gerade eben");
    if (s <= 3599)
        return QCoreApplication::translate("AgentPanel", "vor %1 min").arg(s / 60);
    if (s <= 86399)
        return QCoreApplication::translate("AgentPanel", "vor %1 h").arg(s / 3600);
    return QCoreApplication::translate("AgentPanel", "vor %1 d").arg(s / 86400);
}

std::optional<QString> agentZustellText(const AgentInboxItem& item) {
    using detail_AgentKarten::tr;
    if (!item.requestState)
        return std::nullopt;
    const AgentRequestState state = *item.requestState;
    if (item.eventKind == AgentEventKind::permission) {
        switch (state) {
        case AgentRequestState::timedOut:
            return QCoreApplication::translate("AgentPanel", "Frist abgelaufen – Freigabe in der Session.");
        case AgentRequestState::cancelled:
        case AgentRequestState::superseded:
            return QCoreApplication::translate("AgentPanel", "Keine Entscheidung – Freigabe in der Session.");
        case AgentRequestState::unavailable:
            return QCoreApplication::translate("AgentPanel",
                                               "Nicht zustellbar – die Session ist nicht mehr verbunden.");
        default:
            return std::nullopt;
        }
    }
    switch (state) {
    case AgentRequestState::answered:
        if (item.replyCapability == AgentReplyCapability::sessionMessage) {
            if (item.adapter == QLatin1String("codex"))
                return QCoreApplication::translate("AgentPanel",
                                                   "Gesendet – Codex nimmt sie als nächste Eingabe.");
            return QCoreApplication::translate("AgentPanel", "Gesendet – die Session arbeitet damit weiter.");
        }
        return QCoreApplication::translate("AgentPanel",
                                           "Beantwortet – die Antwort ist bei der Session angekommen.");
    case AgentRequestState::timedOut:
        return QCoreApplication::translate("AgentPanel", "Abgelaufen – die Session fragt bei Bedarf neu.");
    case AgentRequestState::cancelled:
    case AgentRequestState::superseded:
        return QCoreApplication::translate("AgentPanel", "Zurückgezogen.");
    case AgentRequestState::unavailable:
        return QCoreApplication::translate("AgentPanel",
                                           "Nicht zustellbar – die Session ist nicht mehr verbunden.");
    default:
        return std::nullopt;
    }
}

bool agentWartetAufAntwort(const AgentInboxItem& item, bool gehalten) {
    if (gehalten)
        return true;
    if (!agentNochOffen(item))
        return false;
    return item.eventKind == AgentEventKind::question || item.eventKind == AgentEventKind::needsAttention ||
           item.eventKind == AgentEventKind::permission;
}

FarbText agentZustandsText(const AgentInboxItem& item, const KartenUmstand& umstand) {
    using detail_AgentKarten::tr;
    const QString primaer = QStringLiteral("zvTextPrimary");
    if (item.eventKind == AgentEventKind::permission && item.requestState == AgentRequestState::answered)
        return {item.antwortOption == QLatin1String("allow")
                    ? QCoreApplication::translate("AgentPanel", "Erlaubt")
                    : QCoreApplication::translate("AgentPanel", "Abgelehnt"),
                primaer};
    if (item.requestState) {
        switch (*item.requestState) {
        case AgentRequestState::answered:
            return {item.replyCapability == AgentReplyCapability::sessionMessage
                        ? QCoreApplication::translate("AgentPanel", "Gesendet")
                        : QCoreApplication::translate("AgentPanel", "Beantwortet"),
                    primaer};
        case AgentRequestState::timedOut:
            return {QCoreApplication::translate("AgentPanel", "Abgelaufen"), primaer};
        case AgentRequestState::cancelled:
        case AgentRequestState::superseded:
            return {QCoreApplication::translate("AgentPanel", "Zurückgezogen"), primaer};
        case AgentRequestState::unavailable:
            return {QCoreApplication::translate("AgentPanel", "Nicht zustellbar"), primaer};
        default:
            break;
        }
    }
    switch (item.eventKind) {
    case AgentEventKind::question:
    case AgentEventKind::needsAttention:
        return {QCoreApplication::translate("AgentPanel", "Wartet auf Antwort"), primaer};
    case AgentEventKind::permission:
        return {QCoreApplication::translate("AgentPanel", "Freigabe nötig"), primaer};
    case AgentEventKind::turnCompleted:
        if (umstand.gehalten)
            return {QCoreApplication::translate("AgentPanel", "Wartet auf Antwort"), primaer};
        return {umstand.beschaeftigt ? QCoreApplication::translate("AgentPanel", "Arbeitet")
                                     : QCoreApplication::translate("AgentPanel", "Fertig"),
                primaer};
    case AgentEventKind::turnFailed:
        return {QCoreApplication::translate("AgentPanel", "Fehlgeschlagen"), QStringLiteral("zvDanger")};
    case AgentEventKind::sessionEnded:
    case AgentEventKind::unknown:
        break;
    }
    return {QCoreApplication::translate("AgentPanel", "Unbekanntes Ereignis"), primaer};
}

StatusPunkt agentStatusPunkt(const AgentInboxItem& item, const KartenUmstand& umstand) {
    if (agentWartetAufAntwort(item, umstand.gehalten))
        return {QStringLiteral("zvAccent"), true, false};
    if (item.eventKind == AgentEventKind::turnFailed && !item.requestState)
        return {QStringLiteral("zvDanger"), false, false};
    if (umstand.beschaeftigt)
        return {QStringLiteral("zvTextPlaceholder"), false, true};
    return {QStringLiteral("zvTextPlaceholder"), false, false};
}

QString agentProduktName(const QString& adapter) {
    if (adapter == QLatin1String("claude_code"))
        return QStringLiteral("Claude Code");
    if (adapter == QLatin1String("codex"))
        return QStringLiteral("Codex");
    if (adapter == QLatin1String("grok"))
        return QStringLiteral("Grok Build");
    return QStringLiteral("Agent");
}

std::optional<QString> agentKartenProjektName(const AgentInboxItem& item,
                                              const std::optional<QString>& registryCwd) {
    return agentProjektName(item.cwd ? item.cwd : registryCwd);
}

qint64 agentRestMinuten(qint64 sekunden) {
    const qint64 s = std::max<qint64>(0, sekunden);
    if (s + 59 < 120)
        return 1;
    return (s + 59) / 60;
}

bool agentKappTextKurz(const QString& text) {
    constexpr qsizetype kZeichenProZeile = 17;
    constexpr qsizetype kZeilen = 5;
    qsizetype zeilen = 0;
    for (const QStringView stueck : QStringView(text).split(u'\n')) {
        const qsizetype c = stueck.size();
        zeilen += c == 0 ? 1 : (c + kZeichenProZeile - 1) / kZeichenProZeile;
        if (zeilen > kZeilen)
            return false;
    }
    return true;
}

HauptAktion agentHauptAktion(const AgentInboxItem& item, const KartenUmstand& umstand,
                             const std::optional<QUuid>& antwortFuer,
                             const std::optional<RundenElement>& runde) {
    if ((antwortFuer && *antwortFuer == item.id) || (runde && runde->id == item.id))
        return HauptAktion::keine;
    if (item.eventKind == AgentEventKind::question)
        return agentAnfrageLaeuft(item) ? HauptAktion::antworten : HauptAktion::keine;
    if (item.eventKind == AgentEventKind::permission)
        return !item.requestState && umstand.kannInClaude ? HauptAktion::oeffnen : HauptAktion::keine;
    if ((item.replyCapability == AgentReplyCapability::sessionMessage || umstand.gehalten) &&
        !item.requestState && !umstand.sendungLaeuft)
        return HauptAktion::antworten;
    if (item.replyCapability == AgentReplyCapability::clipboard && !item.requestState)
        return HauptAktion::verfassen;
    return HauptAktion::keine;
}

AktionsZeile agentAktionsZeile(const AgentInboxItem& item, const AktionsLage& lage) {
    AktionsZeile zeile;
    zeile.haupt = agentHauptAktion(item, lage.umstand, lage.antwortFuer, lage.runde);
    zeile.freigabe = agentIstOffeneFreigabe(item);
    const bool vorlesbar = !item.essence.isEmpty() && (item.eventKind == AgentEventKind::question ||
                                                       item.eventKind == AgentEventKind::turnCompleted);
    const bool liestDieses = lage.liestElement && *lage.liestElement == item.id;
    zeile.stopp = vorlesbar && liestDieses;
    zeile.anhoeren = vorlesbar && !liestDieses && !(lage.aufnahmeFuer && *lage.aufnahmeFuer == item.id) &&
                     !(lage.runde && lage.runde->hoert);
    zeile.sessionStumm = !lage.projektStumm;
    zeile.sessionIstStumm = lage.sessionStumm;
    zeile.inClaude = zeile.haupt != HauptAktion::oeffnen && lage.umstand.kannInClaude;
    const bool fristArt =
        (item.eventKind == AgentEventKind::question || item.eventKind == AgentEventKind::permission) &&
        agentAnfrageLaeuft(item);
    if ((fristArt || lage.umstand.gehalten) && lage.restSekunden)
        zeile.restMinuten = agentRestMinuten(*lage.restSekunden);
    const bool zurueckstellbar =
        (item.eventKind == AgentEventKind::question || item.eventKind == AgentEventKind::needsAttention ||
         item.eventKind == AgentEventKind::permission || item.eventKind == AgentEventKind::turnFailed) &&
        agentNochOffen(item);
    if (zurueckstellbar) {
        const bool schlaeft = item.snoozedUntil && *item.snoozedUntil > lage.jetzt;
        zeile.spaeter = !schlaeft;
        zeile.zurueckgestellt = schlaeft;
    }
    return zeile;
}

EditorKnoepfe agentEditorKnoepfe(const AgentInboxItem& item, const EditorLage& lage) {
    EditorKnoepfe k;
    const bool frage = item.eventKind == AgentEventKind::question;
    const bool nachricht = item.replyCapability == AgentReplyCapability::sessionMessage;
    const bool sendbar =
        (frage && agentAnfrageLaeuft(item)) || (nachricht && !item.requestState) || lage.gehalten;
    k.sendeFehler = nachricht && lage.sendeFehlschlag;
    k.senden = sendbar;
    k.kopieren = !sendbar || k.sendeFehler;
    k.kopierenHaupt = !(sendbar || frage || nachricht);
    const bool inhalt = !agentRandBereinigt(lage.text).isEmpty() || lage.aufnahme;
    k.sendenAktiv = inhalt && !(frage && !agentAnfrageLaeuft(item)) && !(!frage && item.requestState) &&
                    !(!frage && lage.sendungLaeuft) && !lage.aktionGebucht;
    k.kopierenAktiv = inhalt && !lage.aktionGebucht;
    return k;
}

bool agentZeigtAuswahl(const AgentInboxItem& item) {
    return item.eventKind == AgentEventKind::question && agentAnfrageLaeuft(item) && item.choices &&
           !item.choices->isEmpty();
}

std::optional<QString> agentZustellNotiz(const AgentInboxItem& item) {
    const bool passt = item.eventKind == AgentEventKind::question ||
                       item.replyCapability == AgentReplyCapability::sessionMessage ||
                       (item.eventKind == AgentEventKind::permission && item.requestState) ||
                       (item.replyCapability == AgentReplyCapability::clipboard && item.requestState);
    return passt ? agentZustellText(item) : std::nullopt;
}

bool agentZeigtFreigabeNotiz(const AgentInboxItem& item) {
    return item.eventKind == AgentEventKind::permission && !item.requestState;
}

QString agentRandBereinigt(const QString& text) {
    return text.trimmed();
}

std::optional<QString> agentEditorAnhaengen(const QString& editor, const QString& stueck) {
    using detail_AgentKarten::istWaagrecht;
    qsizetype anfang = 0;
    qsizetype ende = stueck.size();
    while (anfang < ende && istWaagrecht(stueck[anfang]))
        ++anfang;
    while (ende > anfang && istWaagrecht(stueck[ende - 1]))
        --ende;
    const QString t = stueck.mid(anfang, ende - anfang);
    bool nurLeer = true;
    for (QChar c : t) {
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t'))
            nurLeer = false;
    }
    if (nurLeer)
        return std::nullopt;
    if (editor.isEmpty() || editor.endsWith(QLatin1Char('\n')) || t.startsWith(QLatin1Char('\n')))
        return editor + t;
    return editor + QLatin1Char(' ') + t;
}

} // namespace zv
