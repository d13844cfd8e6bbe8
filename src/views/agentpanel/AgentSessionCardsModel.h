#pragma once
// The agent panel's card list: one row per agent session, grouped from the inbox, with everything
// a card shows as roles. Rebuilt from the published state of the inbox, the loop manager, the
// reader and the card actions whenever one of them changes; rows whose card stays in place are
// updated in place. Main thread only.

#include "views/agentpanel/AgentKarten.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QVariantMap>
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
        KarteRolle = Qt::UserRole + 1, // every value of the card as one map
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
    const QVariantMap& werte(int zeile) const { return werte_[zeile]; }

    // The panel's clock, advanced by its tick; ages, snoozes and the time left read it.
    WallTime jetzt() const { return jetzt_; }
    void setJetzt(WallTime jetzt);
    Q_INVOKABLE void uhrNachstellen();

    // The row of the card that holds the item, or -1.
    Q_INVOKABLE int zeileFuer(const QString& itemId) const;

    // A card's values with every key present and nothing shown.
    static QVariantMap leereKarte();

    // Rebuilds now (the signals of the sources do this on their own).
    void neuBauen();

Q_SIGNALS:
    void countChanged();

private:
    QVariantMap kartenWerte(const SessionKarte& karte) const;

    QPointer<AgentLoopManager> manager_;
    QPointer<AgentKartenAktionen> aktionen_;
    QPointer<AgentVorleser> vorleser_;
    QList<SessionKarte> karten_;
    QList<QVariantMap> werte_;
    WallTime jetzt_{};
};

} // namespace zv
