#pragma once
// One entry of the agent panel's popup menu: a selectable row with its check mark, optional help
// text and action, a section heading, or a separator. Built afresh for every opening.

#include <QList>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>

namespace zv {

// What a menu row does when it is picked.
class AgentMenueAktion {
public:
    virtual ~AgentMenueAktion() = default;
    virtual void ausfuehren() = 0;
};

struct AgentMenueEintrag {
    enum class Art { zeile, abschnitt, trenner };

    QUuid id = QUuid::createUuid();
    QString titel;
    Art art = Art::zeile;
    bool an = false;
    std::optional<QString> hilfe;
    std::shared_ptr<AgentMenueAktion> aktion;

    static AgentMenueEintrag zeile(QString titel, bool an, std::optional<QString> hilfe,
                                   std::shared_ptr<AgentMenueAktion> aktion) {
        AgentMenueEintrag e;
        e.titel = std::move(titel);
        e.an = an;
        e.hilfe = std::move(hilfe);
        e.aktion = std::move(aktion);
        return e;
    }
    static AgentMenueEintrag abschnitt(QString titel) {
        AgentMenueEintrag e;
        e.titel = std::move(titel);
        e.art = Art::abschnitt;
        return e;
    }
    static AgentMenueEintrag trenner() {
        AgentMenueEintrag e;
        e.art = Art::trenner;
        return e;
    }
};

using AgentMenueEintraege = QList<AgentMenueEintrag>;

} // namespace zv
