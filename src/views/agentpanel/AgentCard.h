#pragma once
// What one session card of the agent panel shows, as one typed value: the card list computes it
// and hands it to the card's delegates, which read its properties by name (qmllint checks them).
// Texts are plain text; colours are the palette's token names.

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace zv {

// One numbered choice of a question.
struct AgentCardChoice {
    Q_GADGET
    QML_VALUE_TYPE(agentCardChoice)
    Q_PROPERTY(int nummer MEMBER nummer)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString label MEMBER label)

public:
    int nummer = 0; // from 1
    QString id;
    QString label;

    bool operator==(const AgentCardChoice&) const = default;
};

struct AgentCard {
    Q_GADGET
    QML_VALUE_TYPE(agentCard)
    Q_PROPERTY(QString karteId MEMBER karteId)
    Q_PROPERTY(QString itemId MEMBER itemId)
    Q_PROPERTY(bool hervorgehoben MEMBER hervorgehoben)
    // Header row.
    Q_PROPERTY(QString punktFarbe MEMBER punktFarbe)
    Q_PROPERTY(bool punktPuls MEMBER punktPuls)
    Q_PROPERTY(bool punktRing MEMBER punktRing)
    Q_PROPERTY(QString titel MEMBER titel)
    Q_PROPERTY(QString alter MEMBER alter)
    // Status line.
    Q_PROPERTY(QString produkt MEMBER produkt)
    Q_PROPERTY(QString projekt MEMBER projekt)
    Q_PROPERTY(bool projektKnopf MEMBER projektKnopf)
    Q_PROPERTY(bool projektStumm MEMBER projektStumm)
    Q_PROPERTY(QString zustand MEMBER zustand)
    Q_PROPERTY(QString zustandFarbe MEMBER zustandFarbe)
    Q_PROPERTY(QString wiederholungen MEMBER wiederholungen)
    // Body.
    Q_PROPERTY(QString essence MEMBER essence)
    Q_PROPERTY(bool freigabeText MEMBER freigabeText)
    Q_PROPERTY(bool kurz MEMBER kurz)
    Q_PROPERTY(bool aufgeklappt MEMBER aufgeklappt)
    Q_PROPERTY(QList<zv::AgentCardChoice> auswahl MEMBER auswahl)
    Q_PROPERTY(QString zustellNotiz MEMBER zustellNotiz)
    Q_PROPERTY(QString freigabeNotiz MEMBER freigabeNotiz)
    // The editor or the voice round's block.
    Q_PROPERTY(QString block MEMBER block)
    Q_PROPERTY(bool hoert MEMBER hoert)
    Q_PROPERTY(QString rundenEntwurf MEMBER rundenEntwurf)
    Q_PROPERTY(bool rundenEntwurfSendbar MEMBER rundenEntwurfSendbar)
    Q_PROPERTY(bool aufnahme MEMBER aufnahme)
    Q_PROPERTY(bool sendenZeigen MEMBER sendenZeigen)
    Q_PROPERTY(bool kopierenZeigen MEMBER kopierenZeigen)
    Q_PROPERTY(bool kopierenHaupt MEMBER kopierenHaupt)
    Q_PROPERTY(bool sendenAktiv MEMBER sendenAktiv)
    Q_PROPERTY(bool kopierenAktiv MEMBER kopierenAktiv)
    Q_PROPERTY(QStringList hinweise MEMBER hinweise)
    // Action row.
    Q_PROPERTY(QString haupt MEMBER haupt)
    Q_PROPERTY(bool freigabe MEMBER freigabe)
    Q_PROPERTY(bool stopp MEMBER stopp)
    Q_PROPERTY(bool anhoeren MEMBER anhoeren)
    Q_PROPERTY(bool sessionStummZeigen MEMBER sessionStummZeigen)
    Q_PROPERTY(bool sessionIstStumm MEMBER sessionIstStumm)
    Q_PROPERTY(bool inClaude MEMBER inClaude)
    Q_PROPERTY(QString rest MEMBER rest)
    Q_PROPERTY(QString deadlineNote MEMBER deadlineNote)
    Q_PROPERTY(bool spaeter MEMBER spaeter)
    Q_PROPERTY(bool zurueckgestellt MEMBER zurueckgestellt)

public:
    QString karteId;
    QString itemId;
    bool hervorgehoben = false;

    QString punktFarbe = QStringLiteral("zvTextPlaceholder");
    bool punktPuls = false;
    bool punktRing = false;
    QString titel;
    QString alter;

    QString produkt;
    QString projekt;
    bool projektKnopf = false;
    bool projektStumm = false;
    QString zustand;
    QString zustandFarbe = QStringLiteral("zvTextPrimary");
    QString wiederholungen; // "· 3×", or empty

    QString essence;
    bool freigabeText = false; // the text is a permission request's
    bool kurz = true;          // short enough to show whole
    bool aufgeklappt = false;
    QList<AgentCardChoice> auswahl;
    QString zustellNotiz;
    QString freigabeNotiz;

    QString block; // "editor", "freigabeHinweis", "entwurf" or empty
    bool hoert = false;
    QString rundenEntwurf;
    bool rundenEntwurfSendbar = false;
    bool aufnahme = false;
    bool sendenZeigen = false;
    bool kopierenZeigen = false;
    bool kopierenHaupt = false;
    bool sendenAktiv = false;
    bool kopierenAktiv = false;
    QStringList hinweise;

    QString haupt; // "antworten", "oeffnen", "verfassen" or empty
    bool freigabe = false;
    bool stopp = false;
    bool anhoeren = false;
    bool sessionStummZeigen = false;
    bool sessionIstStumm = false;
    bool inClaude = false;
    QString rest;
    QString deadlineNote; // what last moved the time left, when not the request itself
    bool spaeter = false;
    bool zurueckgestellt = false;

    bool operator==(const AgentCard&) const = default;
};

} // namespace zv
