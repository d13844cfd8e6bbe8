#pragma once
// The reply drafts agent mode hands over to the agent panel: those the voice round or a pause
// left, in order and each once; the draft the panel collapsed; the item whose answer the user
// types by hand. Main thread only.

#include "agent/AgentHoerrunde.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QUuid>
#include <optional>
#include <utility>

namespace zv {

class AgentInboxStore;

class AgentDraftHandovers : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<QUuid> entwurfUebergaben READ entwurfUebergaben NOTIFY entwurfUebergabenChanged)
    Q_PROPERTY(bool handEntwurfWartet READ handEntwurfWartet NOTIFY handEntwurfWartetChanged)

public:
    // The inbox outlives the hand-overs.
    explicit AgentDraftHandovers(AgentInboxStore& store, QObject* parent = nullptr);

    const QList<QUuid>& entwurfUebergaben() const { return entwurfUebergaben_; }
    // A collapsed hand-typed draft waits (exactly while `eingeklappterEntwurf` is set).
    bool handEntwurfWartet() const { return handEntwurfWartet_; }
    const std::optional<QUuid>& eingeklappterEntwurf() const { return eingeklappterEntwurf_; }
    void setEingeklappterEntwurf(std::optional<QUuid> id);
    // The item whose answer editor the panel has open (it keeps agent mode busy).
    const std::optional<QUuid>& handEditorElement() const { return handEditorElement_; }
    void setHandEditorElement(std::optional<QUuid> id) { handEditorElement_ = id; }

    // Appends the item's id when it still carries a draft and is not handed over yet.
    void entwurfUebergeben(const QUuid& id);
    void uebergabenEntfernen(const QSet<QUuid>& ids);
    // Withdraws the item's hand-over unless it still carries a draft.
    void uebergabeBereinigen(const QUuid& id);
    // The next handed-over draft (without an id) or that of the item, taken out of the list; none
    // for the item the voice round is on.
    std::optional<std::pair<QUuid, QString>> uebergabeAbholen(const AgentHoerrunde::Zustand& runde,
                                                              const std::optional<QUuid>& id = std::nullopt);
    // Replaces the item's draft with a hand-typed one; an empty one withdraws its hand-over.
    void handEntwurfSetzen(const QUuid& id, const QString& text);
    // The draft the round takes over after a pause; its hand-over is withdrawn.
    std::optional<QString> pausenEntwurf(const QUuid& id);
    // The items left the inbox.
    void elementeEntfernt(const QSet<QUuid>& ids);
    // The drafts of a freshly read inbox.
    void adoptOpenDrafts(const QList<QUuid>& ids);

Q_SIGNALS:
    void entwurfUebergabenChanged();
    void handEntwurfWartetChanged();

private:
    AgentInboxStore& store_;
    QList<QUuid> entwurfUebergaben_;
    std::optional<QUuid> eingeklappterEntwurf_;
    bool handEntwurfWartet_ = false;
    std::optional<QUuid> handEditorElement_;
};

} // namespace zv
