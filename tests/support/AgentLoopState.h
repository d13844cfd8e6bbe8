#pragma once
// The agent loop's parts, and its waiting requests as tests look at them, in the order they came.

#include "agent/AgentDraftHandovers.h"
#include "agent/AgentLoopManager.h"
#include "agent/AgentPanelActions.h"
#include "agent/AgentPauses.h"
#include "agent/AgentReceiver.h"
#include "agent/AgentReplyDelivery.h"
#include "agent/AgentRoundEnvironment.h"
#include "support/StateOf.h"

#include <QList>

namespace zv::test {

// The questions and permission requests that wait.
inline QList<AgentHeldRequest*> waitingQuestions(AgentLoopManager& loop) {
    QList<AgentHeldRequest*> out;
    for (AgentHeldRequest* request : stateOf(loop.heldRequests()).requests)
        if (request->kind() != AgentHeldRequest::Kind::stop)
            out.append(request);
    return out;
}

// The stop hooks held for a spoken reply.
inline QList<AgentHeldRequest*> heldStops(AgentLoopManager& loop) {
    QList<AgentHeldRequest*> out;
    for (AgentHeldRequest* request : stateOf(loop.heldRequests()).requests)
        if (request->kind() == AgentHeldRequest::Kind::stop)
            out.append(request);
    return out;
}

// The waiting request with that nonce, or none.
inline AgentHeldRequest* heldRequest(AgentLoopManager& loop, const QString& nonce) {
    for (AgentHeldRequest* request : stateOf(loop.heldRequests()).requests)
        if (request->nonce() == nonce)
            return request;
    return nullptr;
}

// Makes the loop see the voice round in that state, as if the round had reported it.
inline void setRound(AgentLoopManager& loop, const AgentHoerrunde::Zustand& zustand) {
    stateOf(loop).hoerrunde = zustand;
    Q_EMIT loop.hoerrundeChanged();
}

} // namespace zv::test
