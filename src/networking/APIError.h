#pragma once
// The failure of every call to the service's router, with its German user text.

#include <QString>

#include <expected>

namespace zv {

struct APIError {
    enum class Kind { Server, Http, Unauthorized, Transport, Decoding };

    Kind kind = Kind::Transport;
    QString code;   // Server only
    int status = 0; // Server and Http

    static APIError server(QString code, int status) { return {Kind::Server, std::move(code), status}; }
    static APIError server(const char* code, int status) { return server(QString::fromUtf8(code), status); }
    static APIError http(int status) { return {Kind::Http, {}, status}; }
    static APIError unauthorized() { return {Kind::Unauthorized, {}, 0}; }
    static APIError transport() { return {Kind::Transport, {}, 0}; }
    static APIError decoding() { return {Kind::Decoding, {}, 0}; }

    bool operator==(const APIError&) const = default;
    bool isUnauthorized() const { return kind == Kind::Unauthorized; }

    // The German user text (translated where a translation exists).
    QString errorDescription() const;
    static QString messageForServerCode(const QString& code);
};

template <class T> using APIResult = std::expected<T, APIError>;

} // namespace zv
