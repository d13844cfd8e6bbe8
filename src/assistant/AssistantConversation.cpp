#include "assistant/AssistantConversation.h"

#include <chrono>

namespace zv {

namespace detail_AssistantConversation {
const QString kUser = QStringLiteral("user");
const QString kAssistant = QStringLiteral("assistant");
} // namespace detail_AssistantConversation

QString AssistantConversation::withReference(const QString& question,
                                             const std::optional<QString>& reference) {
    if (!reference)
        return question;
    return QStringLiteral("<Bezug>\n") + *reference + QStringLiteral("\n</Bezug>\n") + question;
}

int AssistantConversation::answersSinceStart() const {
    int n = 0;
    for (std::size_t i = std::size_t(sendStart_); i < turns_.size(); ++i)
        if (turns_[i].role == detail_AssistantConversation::kAssistant)
            ++n;
    return n;
}

AssistantConversation::Continuation AssistantConversation::shouldStartFresh(WallTime now,
                                                                            bool panelOpen) const {
    if (answersSinceStart() > kAnswersPerSegment - 1)
        return panelOpen ? Continuation::newSegment : Continuation::fresh;
    if (panelOpen || !lastActivity_)
        return Continuation::keep;
    const double idle = std::chrono::duration<double>(now - *lastActivity_).count();
    return idle > kIdleSeconds ? Continuation::fresh : Continuation::keep;
}

QList<LLMMessage> AssistantConversation::prepareMessages(const QString& content, WallTime now,
                                                         bool panelOpen) {
    switch (shouldStartFresh(now, panelOpen)) {
    case Continuation::newSegment:
        startSegmentAtEnd();
        break;
    case Continuation::fresh:
        reset();
        break;
    case Continuation::keep:
        break;
    }
    QList<LLMMessage> messages;
    for (std::size_t i = std::size_t(sendStart_); i < turns_.size(); ++i)
        messages.append({turns_[i].role, turns_[i].content});
    messages.append({detail_AssistantConversation::kUser, content});
    return messages;
}

void AssistantConversation::reset() {
    turns_.clear();
    lastActivity_.reset();
    sendStart_ = 0;
    breaks_.clear();
}

void AssistantConversation::seedIfEmpty(const QString& question, const QString& answer,
                                        const std::optional<QString>& context) {
    if (!turns_.empty())
        return;
    const std::optional<QString> reference =
        context && !context->isEmpty() ? context : std::optional<QString>();
    append(withReference(question, reference), question, answer);
}

void AssistantConversation::breakIfLong() {
    if (answersSinceStart() >= kAnswersPerSegment)
        startSegmentAtEnd();
}

void AssistantConversation::breakHere() {
    if (!turns_.empty())
        startSegmentAtEnd();
}

void AssistantConversation::append(const QString& userContent, const QString& question,
                                   const QString& answer) {
    turns_.push_back({detail_AssistantConversation::kUser, userContent, question});
    turns_.push_back({detail_AssistantConversation::kAssistant, answer, answer});
}

std::vector<AssistantConversation::Pair> AssistantConversation::displayPairs() const {
    std::vector<Pair> pairs;
    for (std::size_t i = 0; i + 1 < turns_.size(); i += 2) {
        if (turns_[i].role == detail_AssistantConversation::kUser &&
            turns_[i + 1].role == detail_AssistantConversation::kAssistant)
            pairs.push_back({turns_[i].display, turns_[i + 1].display, breaks_.contains(int(i))});
    }
    return pairs;
}

void AssistantConversation::startSegmentAtEnd() {
    breaks_.insert(int(turns_.size()));
    sendStart_ = int(turns_.size());
}

} // namespace zv
