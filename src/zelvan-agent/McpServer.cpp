#include "zelvan-agent/Verbs.h"

#include "agent/wire/AgentWireFrame.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <mutex>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace zv::companion {

namespace detail_McpServer {

constexpr const char* kToolName = "zelvan_request_user_input";
constexpr int kIdleLookMs = 20;

// The messages of complete input lines, each read once by the reader thread (which appends them
// and sets eof) and taken by the main thread. The lock is held only for these short steps.
struct McpEingang {
    std::mutex lock;
    std::deque<Json> nachrichten;
    bool eof = false;

    bool ended() {
        std::lock_guard g(lock);
        return eof;
    }
};

void leseSchleife(std::shared_ptr<McpEingang> eingang, int fd) {
    std::string pending;
    std::string chunk(kSocketReadChunk, '\0');
    while (true) {
        const ssize_t n = ::read(fd, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        pending.append(chunk.data(), std::size_t(n));
        std::size_t start = 0;
        std::vector<Json> messages;
        for (auto nl = pending.find('\n', start); nl != std::string::npos; nl = pending.find('\n', start)) {
            const std::string_view line = std::string_view(pending).substr(start, nl - start);
            start = nl + 1;
            // A line that is no JSON object is no message: it is passed over.
            if (!validUtf8(line) || trimmedBy(line, kSpacesAndTabs).empty())
                continue;
            if (auto message = parseJsonObject(line))
                messages.push_back(std::move(*message));
        }
        pending.erase(0, start);
        if (!messages.empty()) {
            std::lock_guard g(eingang->lock);
            for (auto& m : messages)
                eingang->nachrichten.push_back(std::move(m));
        }
    }
    std::lock_guard g(eingang->lock);
    eingang->eof = true;
}

Json toolDefinition() {
    Json properties = {
        {"question", {{"type", "string"}, {"description", "The question for the user (required)."}}},
        {"summary", {{"type", "string"}, {"description", "One-line context shown with the question."}}},
        {"response_type",
         {{"type", "string"},
          {"enum", {"free_text", "confirmation"}},
          {"description",
           "Kind of answer expected (confirmation = a substantive yes/no, never a host permission)."}}},
        {"urgency", {{"type", "string"}, {"enum", {"low", "normal", "high"}}}},
        {"expires_in_seconds", {{"type", "integer"}, {"description", "60–600, default 600."}}},
        {"sensitive",
         {{"type", "boolean"},
          {"description", "Omit or true = treat content as sensitive in notifications."}}},
        {"project_hint", {{"type", "string"}}},
        {"choices",
         {{"type", "array"},
          {"maxItems", 8},
          {"description", "Optional answer options; the user can pick one by voice or click."},
          {"items",
           {{"type", "object"},
            {"properties", {{"id", {{"type", "string"}}}, {"label", {{"type", "string"}}}}},
            {"required", {"id", "label"}}}}}},
    };
    return {
        {"name", kToolName},
        {"description", "Ask the human user a question through ZelvanVoice and wait for their answer. Use "
                        "this whenever you need "
                        "a decision, clarification, or approval from the user instead of waiting silently or "
                        "guessing — the user "
                        "is notified and can answer by voice or text without switching to this session. "
                        "Blocks until the user "
                        "answers or the request expires (default 600 s, clamp 60–600). If the result status "
                        "is \"timed_out\", "
                        "ask again with a NEW call — request IDs are never reused."},
        {"inputSchema", {{"type", "object"}, {"required", {"question"}}, {"properties", properties}}},
    };
}

// A result the companion gives itself, without the app, in the app's form of a reply.
wire::AgentReply localResult(wire::AgentReplyStatus status, const char* retry, const char* reason) {
    return wire::AgentReply::ending(status, reason ? std::optional<std::string>(reason) : std::nullopt,
                                    retry);
}

// Numbers and texts with the same digits compare equal.
std::string plainText(const Json& v) {
    return v.is_string() ? v.get<std::string>() : v.dump();
}

class McpServer {
public:
    McpServer(const CompanionContext& ctx, std::optional<std::string> adapter)
        : ctx_(ctx), adapter_(std::move(adapter)), eingang_(std::make_shared<McpEingang>()),
          tool_(toolDefinition()) {}

    int run() {
        std::thread(leseSchleife, eingang_, ctx_.input).detach();
        if (eingang_->ended())
            return 0;
        while (true) {
            std::optional<Json> message;
            {
                std::lock_guard g(eingang_->lock);
                if (!eingang_->nachrichten.empty()) {
                    message = std::move(eingang_->nachrichten.front());
                    eingang_->nachrichten.pop_front();
                }
            }
            if (!message)
                ctx_.system->poll(nullptr, 0, kIdleLookMs);
            else if (handleMessage(*message))
                return 0;
            if (eingang_->ended())
                return 0;
        }
    }

private:
    void respond(const Json& id, const char* member, Json value) {
        Json message = {{"jsonrpc", "2.0"}, {"id", id}, {member, std::move(value)}};
        if (auto text = writeJson(message))
            writeLine(ctx_, *text);
    }
    void error(const Json& id, int code, const char* message) {
        respond(id, "error", {{"code", code}, {"message", message}});
    }
    void writeToolResult(const Json& id, const wire::AgentReply& result) {
        const std::string text = result.write().value_or("{}");
        respond(id, "result",
                {{"content", Json::array({{{"type", "text"}, {"text", text}}})}, {"isError", false}});
    }

    static Json idOf(const Json& message) {
        const auto it = message.find("id");
        return it == message.end() ? Json(nullptr) : *it;
    }

    // ping and tools/list, answered the same while idle and while a call blocks.
    bool answerCommon(const std::string& method, const Json& message) {
        if (method == "ping") {
            respond(idOf(message), "result", Json::object());
            return true;
        }
        if (method == "tools/list") {
            respond(idOf(message), "result", {{"tools", Json::array({tool_})}});
            return true;
        }
        return false;
    }

    // True when the process is to end.
    bool handleMessage(const Json& message) {
        const auto method = stringMember(message, "method");
        if (!method)
            return false;
        const bool hasId = message.contains("id");
        const Json id = idOf(message);
        if (*method == "initialize") {
            std::string version = "2025-06-18";
            if (auto params = message.find("params"); params != message.end())
                if (auto v = stringMember(*params, "protocolVersion"))
                    version = *v;
            respond(id, "result",
                    {{"protocolVersion", version},
                     {"capabilities", {{"tools", Json::object()}}},
                     {"serverInfo",
                      {{"name", "zelvanvoice-agent"},
                       {"version", std::to_string(int(wire::kAgentWireVersion))}}}});
            return false;
        }
        if (*method == "notifications/initialized" || *method == "notifications/cancelled")
            return false;
        if (answerCommon(*method, message))
            return false;
        if (*method == "tools/call") {
            if (!hasId)
                return false;
            const auto params = message.find("params");
            if (params == message.end() || !params->is_object() ||
                stringMember(*params, "name") != kToolName) {
                error(id, -32602, "unknown tool");
                return false;
            }
            const auto args = params->find("arguments");
            return handleToolCall(id, args != params->end() && args->is_object() ? *args : Json::object());
        }
        if (hasId)
            error(id, -32601, "method not found");
        return false;
    }

    bool answerSideRequest(const Json& message) {
        const auto method = stringMember(message, "method");
        if (!method)
            return true;
        if (answerCommon(*method, message))
            return true;
        return *method == "notifications/initialized";
    }

    // True when the message was dealt with while a call blocks; the others wait for the call to end.
    bool handleCancelNotification(const Json& message, const Json& callId, bool& cancelled) {
        if (stringMember(message, "method") == "notifications/cancelled") {
            Json requestId = "";
            if (auto params = message.find("params"); params != message.end() && params->is_object())
                if (auto r = params->find("requestId"); r != params->end())
                    requestId = *r;
            if (plainText(requestId) == plainText(callId))
                cancelled = true;
            return true;
        }
        return answerSideRequest(message);
    }

    wire::AgentRequest questionPayload(const Json& args, const std::string& question,
                                       const std::string& nonce, std::int64_t expiry) const {
        wire::AgentQuestion q;
        q.question = question;
        q.expiresInSeconds = expiry;
        q.cwd = ctx_.workingDirectory;
        q.adapter = adapter_;
        q.summary = stringMember(args, "summary");
        q.responseType = stringMember(args, "response_type");
        q.urgency = stringMember(args, "urgency");
        q.projectHint = stringMember(args, "project_hint");
        if (auto choices = args.find("choices");
            choices != args.end() && choices->is_array() &&
            std::all_of(choices->begin(), choices->end(), [](const Json& c) { return c.is_object(); }))
            q.choices = *choices;
        if (auto sensitive = args.find("sensitive"); sensitive != args.end() && sensitive->is_boolean())
            q.sensitive = sensitive->get<bool>();
        for (const char* variable : {"CLAUDE_SESSION_ID", "CLAUDE_CODE_SESSION_ID"}) {
            auto value = ctx_.system->environment(variable);
            if (value && !value->empty()) {
                q.sessionId = *value;
                break;
            }
        }
        return {nonce, std::move(q)};
    }

    static std::int64_t expiryOf(const Json& args) {
        std::int64_t expiry = 600;
        if (auto e = args.find("expires_in_seconds"); e != args.end()) {
            if (e->is_number_unsigned())
                expiry = std::int64_t(std::min<std::uint64_t>(e->get<std::uint64_t>(), 600));
            else if (e->is_number_integer())
                expiry = e->get<std::int64_t>();
            else if (e->is_number_float()) {
                const double d = e->get<double>();
                if (std::isfinite(d) && std::floor(d) == d)
                    expiry = std::int64_t(std::clamp(d, -1.0e9, 1.0e9));
            }
        }
        return std::clamp<std::int64_t>(expiry, 60, 600);
    }

    // True when the process is to end.
    bool handleToolCall(const Json& id, const Json& args) {
        const auto question = stringMember(args, "question");
        if (!question || trimmedBy(*question, kSpacesAndTabs).empty()) {
            error(id, -32602, "question is required");
            return false;
        }
        const std::int64_t expiry = expiryOf(args);
        const auto token = readAgentToken(ctx_);
        using S = wire::AgentReplyStatus;
        if (!token) {
            writeToolResult(id, localResult(S::unavailable, "none", "app_not_running"));
            return false;
        }
        const int fd = connectApp(ctx_);
        if (fd < 0) {
            writeToolResult(id, localResult(S::unavailable, "none", "app_not_running"));
            return false;
        }
        const auto finish = [&](const wire::AgentReply& result) {
            writeToolResult(id, result);
            ::close(fd);
            return false;
        };
        const std::string nonce = newNonce();
        const auto text = questionPayload(args, *question, nonce, expiry).write();
        if (!text || text->size() > wire::kAgentWireMaxPayload)
            return finish(localResult(S::unavailable, "none", "request_too_large"));
        const auto frame =
            wire::AgentWireFrame::kodieren(wire::toRaw(wire::AgentFrameType::request), *token, *text);
        if (!frame)
            return finish(localResult(S::unavailable, "none", "request_too_large"));
        if (sendAll(fd, *frame) < frame->size())
            return finish(localResult(S::unavailable, "none", "app_not_running"));

        const Duration deadline = ctx_.now() + std::chrono::seconds(expiry + 30);
        wire::AgentFrameReader reader;
        std::string chunk(kSocketReadChunk, '\0');
        bool cancelled = false;
        while (true) {
            if (ctx_.now() >= deadline)
                return finish(localResult(S::timedOut, "new_request", nullptr));
            // The messages so far are taken out and looked at without the lock; those that wait for
            // the call's end go back in front of any that came meanwhile.
            std::deque<Json> waiting;
            {
                std::lock_guard g(eingang_->lock);
                cancelled = eingang_->eof;
                waiting.swap(eingang_->nachrichten);
            }
            std::deque<Json> kept;
            for (Json& message : waiting)
                if (!handleCancelNotification(message, id, cancelled))
                    kept.push_back(std::move(message));
            if (!kept.empty()) {
                std::lock_guard g(eingang_->lock);
                eingang_->nachrichten.insert(eingang_->nachrichten.begin(),
                                             std::make_move_iterator(kept.begin()),
                                             std::make_move_iterator(kept.end()));
            }
            if (cancelled || eingang_->ended())
                return cancelCall(fd, *token, nonce);

            const int ready = waitReadable(ctx_, fd, kLongestPollMs);
            if (ready < 0)
                return finish(localResult(S::cancelled, "none", "app_closed"));
            if (ready == 0)
                continue;
            const ssize_t n = ::read(fd, chunk.data(), chunk.size());
            if (n <= 0)
                return finish(localResult(S::cancelled, "none", "app_closed"));
            auto frames = reader.append(std::string_view(chunk.data(), std::size_t(n)));
            if (!frames)
                return finish(localResult(S::cancelled, "none", "protocol_error"));
            for (const auto& f : *frames) {
                if (auto reply = matchReply(f.type, f.token, f.payload, *token, nonce)) {
                    // The agent hears the reply as the app gave it, without the request's nonce.
                    reply->nonce.reset();
                    return finish(*reply);
                }
            }
        }
    }

    bool cancelCall(int fd, const std::string& token, const std::string& nonce) {
        const auto payload = wire::AgentCancel{nonce}.write();
        if (payload)
            if (auto frame = wire::AgentWireFrame::kodieren(wire::toRaw(wire::AgentFrameType::cancel), token,
                                                            *payload))
                (void)::send(fd, frame->data(), frame->size(), MSG_NOSIGNAL);
        ::close(fd);
        return eingang_->ended();
    }

    const CompanionContext& ctx_;
    std::optional<std::string> adapter_;
    std::shared_ptr<McpEingang> eingang_;
    const Json tool_;
};

} // namespace detail_McpServer

int runMcpServer(const CompanionContext& ctx, std::optional<std::string> adapter) {
    detail_McpServer::McpServer server(ctx, std::move(adapter));
    return server.run();
}

} // namespace zv::companion
