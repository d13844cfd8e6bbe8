#include "agent/AgentSprechfassung.h"

#include "agent/AgentKommandowort.h"
#include "agent/AgentLog.h"
#include "agent/AgentSaetze.h"
#include "agent/AgentSprechtext.h"
#include "agent/AgentText.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "networking/APIClient.h"

#include <QPointer>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace zv {

namespace detail_AgentSprechfassung {

// One caller of abrufen() waiting for its answer: answered once, then no longer connected.
struct Wartender {
    std::function<void(std::optional<QString>)> fertig;
    QMetaObject::Connection verbindung;
    void antworten(std::optional<QString> text) {
        QObject::disconnect(verbindung);
        if (auto f = std::exchange(fertig, nullptr))
            f(std::move(text));
    }
};

qsizetype skalare(QStringView text) {
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!text[i].isLowSurrogate())
            ++n;
    return n;
}

// Grapheme boundaries of `text`, first to last (0 and size() included).
std::vector<qsizetype> grenzen(const QString& text) {
    std::vector<qsizetype> out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype at = 0; at >= 0; at = finder.toNextBoundary())
        out.push_back(at);
    if (out.empty() || out.back() != text.size())
        out.push_back(text.size());
    return out;
}

bool istSchlusszeichen(QChar c, bool mitKlammerAuf) {
    static const QString zeichen = QStringLiteral(")]\"'“”«»‘’*_.");
    static const QString mehr = QStringLiteral("([„‚");
    return c.isSpace() || zeichen.contains(c) || (mitKlammerAuf && mehr.contains(c));
}

// `text` trimmed of closing marks at its end (white space that is no line break, quotes,
// brackets, emphasis, full stops).
QString ohneSchlusszeichen(const QString& text) {
    qsizetype ende = text.size();
    while (ende > 0) {
        const QChar c = text[ende - 1];
        if (c == u'\n' || c == u'\r' || !istSchlusszeichen(c, true))
            break;
        --ende;
    }
    return text.left(ende);
}

} // namespace detail_AgentSprechfassung

using namespace detail_AgentSprechfassung;

QString agentSprechfassungRohtext(const QString& eingabe) {
    const QString text = agentTextBereinigen(eingabe);
    if (skalare(text) <= 8000)
        return text;
    const std::vector<qsizetype> g = grenzen(text);
    qsizetype kopfEnde = 0;
    for (qsizetype b : g) {
        if (skalare(QStringView(text).left(b)) > 3992)
            break;
        kopfEnde = b;
    }
    qsizetype schwanzAnfang = text.size();
    for (auto it = g.rbegin(); it != g.rend(); ++it) {
        if (skalare(QStringView(text).mid(*it)) > 3992)
            break;
        schwanzAnfang = *it;
    }
    return text.left(kopfEnde) + QStringLiteral("\n[…]\n") + text.mid(schwanzAnfang);
}

QString agentSchlussfrageAbtrennen(const QString& eingabe) {
    const QString text = eingabe.trimmed();
    qsizetype i = text.size() - 1;
    while (i >= 0 && (text[i].isSpace() || istSchlusszeichen(text[i], false)))
        --i;
    if (i < 0 || text[i] != u'?')
        return text;
    for (qsizetype p = i - 1; p >= 0; --p)
        if (agentIstSatzende(text, p) || agentSchlusszeichenSatzende(text, p))
            return text.left(p + 1).trimmed();
    return {};
}

std::optional<QString> agentSprechfassungAufbereiten(const QString& roh, const QString& registriert,
                                                     bool mehr, const QString& sprache) {
    const QString s = agentMarkdownSprechtext(roh, sprache);
    const QString r =
        agentMarkdownSprechtext(agentInlineCodeEntschaerfen(agentTextBereinigen(registriert)), sprache);
    const std::optional<QString> q = agentSchlussfrage(r);
    const bool qAmEnde = q && ohneSchlusszeichen(r).endsWith(*q);
    const bool sFragt = ohneSchlusszeichen(s).endsWith(u'?');
    const QString d = (!q || qAmEnde || sFragt) ? agentSchlussfrageAbtrennen(s) : s;
    const QString e = (q && (qAmEnde || sFragt)) ? agentAmSatzendeKuerzen(*q, 300, QString()) : QString();
    int budget = mehr ? 1400 : 1200;
    if (!e.isEmpty())
        budget -= int(e.size()) + 1;
    const QString koerper = agentAmSatzendeKuerzen(d, std::max(0, budget), QString()).trimmed();
    QString ergebnis;
    if (!koerper.isEmpty() && !e.isEmpty())
        ergebnis = koerper + u' ' + e;
    else
        ergebnis = koerper.isEmpty() ? e : koerper;
    ergebnis = ergebnis.trimmed();
    if (!std::any_of(ergebnis.cbegin(), ergebnis.cend(), [](QChar c) { return c.isLetter(); }))
        return std::nullopt;
    return ergebnis;
}

void AgentSprechfassungsDienst::abrufen(const QString& text, bool mehr, const QString& sprache,
                                        const QString& token, Antwort fertig) {
    client_.agentSpeechText(text, mehr, sprache, token, [fertig](APIResult<QString> result) {
        if (result)
            fertig(*result, false);
        else
            fertig(std::nullopt, result.error().kind == APIError::Kind::Unauthorized);
    });
}

void AgentSprechfassungsAbruf::merken(const QString& text, const QUuid& id) {
    const QString begrenzt = agentSprechfassungRohtext(text);
    if (begrenzt.trimmed().isEmpty())
        return;
    if (auto it = rohtexte_.constFind(id); it == rohtexte_.constEnd() || *it != begrenzt) {
        std::erase_if(ergebnisse_, [&](const auto& e) { return e.first.id == id; });
        std::erase_if(gescheitert_, [&](const Schluessel& k) { return k.id == id; });
        staende_.insert(id, ++naechsterStand_);
    }
    rohtexte_.insert(id, begrenzt);
    std::erase(reihenfolge_, id);
    reihenfolge_.push_back(id);
    while (reihenfolge_.size() > std::size_t(kGrenze))
        vergessen({reihenfolge_.front()});
}

void AgentSprechfassungsAbruf::vergessen(const QSet<QUuid>& ids) {
    for (const QUuid& id : ids) {
        rohtexte_.remove(id);
        staende_.remove(id);
    }
    std::erase_if(reihenfolge_, [&](const QUuid& id) { return ids.contains(id); });
    std::erase_if(ergebnisse_, [&](const auto& e) { return ids.contains(e.first.id); });
    std::erase_if(gescheitert_, [&](const Schluessel& k) { return ids.contains(k.id); });
}

void AgentSprechfassungsAbruf::vorbereiten(const QUuid& id, const QString& sprache) {
    if (auto it = staende_.constFind(id); it != staende_.constEnd())
        starten({id, *it, false, sprache});
}

void AgentSprechfassungsAbruf::abrufen(const QUuid& id, bool mehr, const QString& sprache,
                                       std::function<void(std::optional<QString>)> fertig) {
    const auto stand = staende_.constFind(id);
    if (stand == staende_.constEnd() || !rohtexte_.contains(id)) {
        fertig(std::nullopt);
        return;
    }
    const Schluessel schluessel{id, *stand, mehr, sprache};
    if (auto it = ergebnisse_.find(schluessel); it != ergebnisse_.end()) {
        fertig(it->second);
        return;
    }
    if (gescheitert_.contains(schluessel)) {
        fertig(std::nullopt);
        return;
    }
    starten(schluessel);
    if (!laufend_.contains(schluessel)) {
        auto it = ergebnisse_.find(schluessel);
        fertig(it != ergebnisse_.end() ? std::optional<QString>(it->second) : std::nullopt);
        return;
    }
    // The caller hears the answer or, after kFrist, none: whichever comes first.
    auto wartender = std::make_shared<detail_AgentSprechfassung::Wartender>();
    wartender->fertig = std::move(fertig);
    wartender->verbindung =
        connect(this, &AgentSprechfassungsAbruf::abrufBeendet, this,
                [schluessel, wartender](const QUuid& id, qint64 stand, bool mehr, const QString& sprache,
                                        const std::optional<QString>& fassung) {
                    if (Schluessel{id, stand, mehr, sprache} == schluessel)
                        wartender->antworten(fassung);
                });
    QPointer<AgentSprechfassungsAbruf> self(this);
    Scheduler::current().after(MainQueue::instance(), kFrist, [self, schluessel, wartender] {
        if (self && !self->ergebnisse_.contains(schluessel))
            qCInfo(lcAgentLoop) << "Sprechfassung: Frist abgelaufen, Rückfall";
        wartender->antworten(std::nullopt);
    });
}

bool AgentSprechfassungsAbruf::starten(const Schluessel& schluessel) {
    if (ergebnisse_.contains(schluessel) || laufend_.contains(schluessel) ||
        gescheitert_.contains(schluessel))
        return false;
    const auto text = rohtexte_.constFind(schluessel.id);
    if (text == rohtexte_.constEnd())
        return false;
    if (!dienst_ || !zugang_)
        return false;
    const std::optional<QString> token = zugang_->token();
    if (!token || token->isEmpty())
        return false;
    laufend_.insert(schluessel);
    QPointer<AgentSprechfassungsAbruf> self(this);
    dienst_->abrufen(*text, schluessel.mehr, schluessel.sprache, *token,
                     [self, schluessel, token = *token](std::optional<QString> roh, bool unauthorized) {
                         if (self)
                             self->abgeschlossen(schluessel, std::move(roh), unauthorized, token);
                     });
    return true;
}

void AgentSprechfassungsAbruf::abgeschlossen(const Schluessel& schluessel, std::optional<QString> roh,
                                             bool unauthorized, const QString& token) {
    laufend_.erase(schluessel);
    const auto stand = staende_.constFind(schluessel.id);
    const bool aktuell = stand != staende_.constEnd() && *stand == schluessel.stand;
    std::optional<QString> fassung;
    if (roh) {
        if (aktuell) {
            fassung = agentSprechfassungAufbereiten(*roh, rohtexte_.value(schluessel.id), schluessel.mehr,
                                                    schluessel.sprache);
            if (fassung)
                ergebnisse_[schluessel] = *fassung;
            else
                gescheitert_.insert(schluessel);
        }
    } else {
        if (unauthorized) {
            if (zugang_)
                zugang_->abgelehnt(token);
        } else {
            qCInfo(lcAgentLoop) << "Sprechfassung: Abruf gescheitert";
        }
        if (aktuell)
            gescheitert_.insert(schluessel);
    }
    Q_EMIT abrufBeendet(schluessel.id, schluessel.stand, schluessel.mehr, schluessel.sprache, fassung);
}

} // namespace zv
