#include "devservice/DictionaryRoutes.h"

#include "devservice/DevService.h"

#include <QJsonDocument>

namespace zv::dev {

namespace detail_DictionaryRoutes {

QByteArray compact(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

Response error(int status, const char* code) {
    return {.status = status,
            .body = compact(
                {{QStringLiteral("success"), false}, {QStringLiteral("error"), QString::fromLatin1(code)}})};
}

// The bearer token of a request, or nothing.
QString tokenOf(const RecordedRequest& request) {
    const QByteArray header = request.header("Authorization");
    if (!header.startsWith("Bearer "))
        return {};
    return QString::fromUtf8(header.mid(7)).trimmed();
}

} // namespace detail_DictionaryRoutes

QJsonObject DictionaryBook::documentLocked(const Account& account) const {
    const bool learning = account.learningSchema == 1;
    QJsonArray words;
    for (const QJsonValue& w : account.words) {
        QJsonObject word = w.toObject();
        if (!learning)
            word.remove(QStringLiteral("corrections"));
        words.append(word);
    }
    QJsonObject doc{{QStringLiteral("dictionary"), words},
                    {QStringLiteral("word_replacements"), account.replacements},
                    {QStringLiteral("revision"), QString::number(account.revision)},
                    {QStringLiteral("learning_schema"), account.learningSchema}};
    if (learning)
        doc.insert(QStringLiteral("learning_blocked_words"), account.blocked);
    return doc;
}

QJsonObject DictionaryBook::document(const QString& token) const {
    std::lock_guard lock(mutex_);
    return documentLocked(accounts_[token]);
}

int DictionaryBook::revision(const QString& token) const {
    std::lock_guard lock(mutex_);
    return accounts_[token].revision;
}

void DictionaryBook::change(const QString& token, const QJsonObject& parts) {
    std::lock_guard lock(mutex_);
    Account& account = accounts_[token];
    if (parts.contains(QStringLiteral("dictionary"))) {
        account.words = QJsonArray();
        for (const QJsonValue& w : parts.value(QStringLiteral("dictionary")).toArray()) {
            QJsonObject word = w.toObject();
            if (!word.contains(QStringLiteral("corrections")))
                word.insert(QStringLiteral("corrections"), QJsonArray());
            account.words.append(word);
        }
    }
    if (parts.contains(QStringLiteral("word_replacements")))
        account.replacements = parts.value(QStringLiteral("word_replacements")).toArray();
    if (parts.contains(QStringLiteral("learning_blocked_words")))
        account.blocked = parts.value(QStringLiteral("learning_blocked_words")).toArray();
    ++account.revision;
}

void DictionaryBook::setLearningSchema(const QString& token, int schema) {
    std::lock_guard lock(mutex_);
    accounts_[token].learningSchema = schema;
}

Response DictionaryBook::get(const RecordedRequest& request) const {
    using namespace detail_DictionaryRoutes;
    const QString token = tokenOf(request);
    if (token.isEmpty())
        return error(401, "unauthorized");
    QJsonObject doc = document(token);
    doc.insert(QStringLiteral("success"), true);
    return {.body = compact(doc)};
}

Response DictionaryBook::put(const RecordedRequest& request) {
    using namespace detail_DictionaryRoutes;
    const QString token = tokenOf(request);
    if (token.isEmpty())
        return error(401, "unauthorized");
    const QJsonDocument parsed = QJsonDocument::fromJson(request.body);
    if (!parsed.isObject())
        return error(400, "invalid_body");
    const QJsonObject body = parsed.object();
    std::lock_guard lock(mutex_);
    Account& account = accounts_[token];
    const QJsonValue expected = body.value(QStringLiteral("expected_revision"));
    if (expected.isString() && expected.toString() != QString::number(account.revision)) {
        QJsonObject stale = documentLocked(account);
        stale.insert(QStringLiteral("success"), false);
        stale.insert(QStringLiteral("error"), QStringLiteral("dictionary_stale"));
        return {.status = 409, .body = compact(stale)};
    }
    const bool learning =
        body.value(QStringLiteral("learning_schema")).toInt() == 1 && account.learningSchema == 1;
    QJsonArray words;
    for (const QJsonValue& w : body.value(QStringLiteral("dictionary")).toArray()) {
        const QJsonObject sent = w.toObject();
        words.append(
            QJsonObject{{QStringLiteral("word"), sent.value(QStringLiteral("word"))},
                        {QStringLiteral("source"), sent.value(QStringLiteral("source"))},
                        {QStringLiteral("created_at"), sent.value(QStringLiteral("dateAdded"))},
                        {QStringLiteral("corrections"),
                         learning ? sent.value(QStringLiteral("corrections")).toArray() : QJsonArray()}});
    }
    account.words = words;
    account.replacements = body.value(QStringLiteral("word_replacements")).toArray();
    if (learning)
        account.blocked = body.value(QStringLiteral("learning_blocked_words")).toArray();
    ++account.revision;
    return {.body = compact({{QStringLiteral("success"), true},
                             {QStringLiteral("revision"), QString::number(account.revision)}})};
}

Response DictionaryBook::learn(const RecordedRequest& request) const {
    using namespace detail_DictionaryRoutes;
    if (tokenOf(request).isEmpty())
        return error(401, "unauthorized");
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    QJsonArray accepted;
    int screened = 0;
    const QJsonArray candidates = body.value(QStringLiteral("candidates")).toArray();
    for (const QJsonValue& c : candidates) {
        const QJsonObject candidate = c.toObject();
        const QString from = candidate.value(QStringLiteral("from")).toString().trimmed();
        const QString to = candidate.value(QStringLiteral("to")).toString().trimmed();
        if (from.isEmpty() || to.isEmpty() || from == to) {
            ++screened;
            continue;
        }
        accepted.append(candidate.value(QStringLiteral("id")));
    }
    return {.body = compact({{QStringLiteral("success"), true},
                             {QStringLiteral("accepted_ids"), accepted},
                             {QStringLiteral("screened_out"), screened},
                             {QStringLiteral("checked"), int(candidates.size())}})};
}

std::shared_ptr<DictionaryBook> installDictionaryRoutes(DevService& service) {
    auto book = std::make_shared<DictionaryBook>();
    service.setDefaultHandler(QStringLiteral("dictionary"), {}, [book](const RecordedRequest& request) {
        return request.method == "PUT" ? book->put(request) : book->get(request);
    });
    service.setDefaultHandler(QStringLiteral("dictionary"), QStringLiteral("learn"),
                              [book](const RecordedRequest& request) { return book->learn(request); });
    return book;
}

} // namespace zv::dev
