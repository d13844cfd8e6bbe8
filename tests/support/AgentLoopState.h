#pragma once
// The agent loop's waiting requests as tests look at them, in the order they came.

#include "agent/AgentLoopManager.h"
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

} // namespace zv::test
