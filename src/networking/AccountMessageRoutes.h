#pragma once
// The service's account-message routes as the message store uses them: the messages of a token,
// and the acknowledgement of one ("announcement:<card id>" acknowledges a card).

#include "networking/APIClient.h"

namespace zv {

struct AccountMessageRoutes {
    virtual ~AccountMessageRoutes() = default;
    virtual void fetchMessages(const QString& token, Completion<AccountMessagesResponse> done) = 0;
    virtual void acknowledgeMessage(const QString& key, const QString& token, Completion<void> done) = 0;
};

// The routes over the service client.
class ClientAccountMessageRoutes final : public AccountMessageRoutes {
public:
    explicit ClientAccountMessageRoutes(APIClient& client) : client_(client) {}
    void fetchMessages(const QString& token, Completion<AccountMessagesResponse> done) override {
        client_.fetchMessages(token, std::move(done));
    }
    void acknowledgeMessage(const QString& key, const QString& token, Completion<void> done) override {
        client_.acknowledgeMessage(key, token, std::move(done));
    }

private:
    APIClient& client_;
};

} // namespace zv
