#pragma once
// The agent panel's card list: one row per agent session, grouped from the inbox, with everything
// a card shows as roles. Follows the published state of the inbox, the loop manager, the reader
// and the card actions: cards that come, go or change places are inserted, removed or moved, and
// only rows whose values changed report it, so the delegates of the other cards stay as they are.
// An inbox change computes the values of the cards whose items it touched alone. Main thread
// only.

#include "agent/AgentCardFacts.h"
#include "views/agentpanel/AgentCard.h"
#include "views/agentpanel/AgentKarten.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace zv {

class AgentKartenAktionen;
class AgentLoopManager;
class AgentVorleser;

class AgentSessionCardsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the application object")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(QString ersteKarte READ ersteKarte NOTIFY countChanged)

public:
    enum Rolle {
        KarteRolle = Qt::UserRole + 1, // every value of the card, as one AgentCard
        KarteIdRolle,
        ItemIdRolle,
        AktionenRolle, // the card actions, for the delegate
    };

    AgentSessionCardsModel(AgentLoopManager* manager, AgentKartenAktionen* aktionen, AgentVorleser* vorleser,
                           QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(karten_.size()); }
    QString ersteKarte() const { return karten_.isEmpty() ? QString() : karten_.front().id; }
    const QList<SessionKarte>& karten() const { return karten_; }
    const AgentCard& werte(int zeile) const { return werte_[zeile]; }

    // The panel's clock, advanced by its tick; ages, snoozes and the time left read it.
    WallTime jetzt() const { return jetzt_; }
    void setJetzt(WallTime jetzt);
    Q_INVOKABLE void uhrNachstellen();

    // The row of the card that holds the item, or -1.
    Q_INVOKABLE int zeileFuer(const QString& itemId) const;

    // Rebuilds now (the signals of the sources do this on their own).
    void neuBauen();

Q_SIGNALS:
    void countChanged();

private:
    // Which cards' values are computed again: every card's, or those of new cards, of cards whose
    // items changed and of the card showing `auchElement`.
    enum class Umfang { alle, geaenderte };
    void abgleichen(Umfang umfang, const std::optional<QUuid>& auchElement = std::nullopt);
    // Brings the rows into the order of `karten` by removing, moving and inserting rows.
    void folgeAngleichen(const QList<SessionKarte>& karten, const QList<AgentCard>& werte);
    AgentCard kartenWerte(const SessionKarte& karte, const AgentCardFacts& facts) const;

    QPointer<AgentLoopManager> manager_;
    QPointer<AgentKartenAktionen> aktionen_;
    QPointer<AgentVorleser> vorleser_;
    QList<SessionKarte> karten_;
    QList<AgentCard> werte_;
    WallTime jetzt_{};
};

} // namespace zv
