#pragma once
// The development service's personal dictionaries, one per bearer token: the "dictionary" route
// answers a GET with the account's state and its revision, and stores a PUT whole when its
// "expected_revision" is absent or current (else 409 "dictionary_stale" with the current state);
// "dictionary"/"learn" accepts every candidate whose two sides differ. Tests change an account as
// another device would with change(), and script refusals ahead with the service's script().
//
// The service speaks the wire form on its own (it shares no code with the client).

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <map>
#include <memory>
#include <mutex>

namespace zv::dev {

class DevService;
struct RecordedRequest;
struct Response;

class DictionaryBook {
public:
    // The state a GET answers, without "success": "dictionary" (words with "word", "source",
    // "created_at" and, under learning schema 1, "corrections"), "word_replacements", "revision",
    // "learning_schema" and, under schema 1, "learning_blocked_words".
    QJsonObject document(const QString& token) const;
    int revision(const QString& token) const;
    // Another device's change: replaces the parts present ("dictionary" in the GET's word form,
    // "word_replacements", "learning_blocked_words") and raises the revision.
    void change(const QString& token, const QJsonObject& parts);
    // 1 (default): the account stores learnt corrections and blocked words; 0: it does not.
    void setLearningSchema(const QString& token, int schema);

    Response get(const RecordedRequest& request) const;
    Response put(const RecordedRequest& request);
    Response learn(const RecordedRequest& request) const;

private:
    struct Account {
        int revision = 1;
        int learningSchema = 1;
        QJsonArray words; // GET form, corrections always kept
        QJsonArray replacements;
        QJsonArray blocked;
    };
    QJsonObject documentLocked(const Account& account) const;

    mutable std::mutex mutex_;
    mutable std::map<QString, Account> accounts_;
};

// Installs the routes on `service`; the book lives as long as the routes.
std::shared_ptr<DictionaryBook> installDictionaryRoutes(DevService& service);

} // namespace zv::dev
