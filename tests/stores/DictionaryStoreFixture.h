#pragma once
// The dictionary store over a real defaults file, a real session store and the development
// service's stateful dictionary routes (one dictionary per token). restart() reopens the defaults
// file and makes new stores, as a new run of the program would.

#include "devservice/DictionaryRoutes.h"
#include "diagnostics/ZVDiag.h"
#include "foundation/MainQueue.h"
#include "foundation/SharedInstance.h"
#include "foundation/UserDefaults.h"
#include "networking/APIClient.h"
#include "networking/AppCompatibilityGate.h"
#include "networking/KeychainStore.h"
#include "platform/keychain/sim/SimKeychain.h"
#include "stores/DictionaryStore.h"
#include "stores/SessionStore.h"
#include "support/DictionaryStoreProbe.h"
#include "support/ServiceFixture.h"
#include "support/TestEnvironment.h"
#include "support/TestSessionStore.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace zv::test {

// The real diagnostic log in a temporary folder.
struct DictionaryDiagFile {
    QString folder = makeTempDir(QStringLiteral("diag"));
    ZVDiag diag{ZVDiag::Config{folder}, noTelemetryRoute()};
    SharedInstance<ZVDiag>::Scope installed{&diag};
    QStringList lines(const QString& event) {
        diag.waitForIo();
        QFile file(folder + QStringLiteral("/diag.log"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList out;
        for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts))
            if (line.contains(QStringLiteral("dictation.") + event + u' ') ||
                line.endsWith(QStringLiteral("dictation.") + event))
                out << line.section(QStringLiteral("dictation."), 1);
        return out;
    }
};

struct DictionaryStoreFixture : ::testing::Test, DictionaryLearningEnvironment {
    ServiceFixture server;
    AppCompatibilityGate gate;
    APIClient client{server.routerURL(), &gate};
    sim::SimKeychain keychain;
    KeychainStore keys{keychain, QStringLiteral("at.qelto.zelvan.zodi")};
    QString defaultsPath = makeTempDir() + QStringLiteral("/defaults.plist");
    std::shared_ptr<UserDefaults> defaults = std::make_shared<UserDefaults>(defaultsPath);
    std::unique_ptr<SessionStore> session = makeTestSessionStore(keys, *defaults, client);
    std::unique_ptr<DictionaryStore> store;
    bool learning = true;
    double retryDelay = 5;
    // Added to the scheduler's wall clock for the store's learning clock (a job's age).
    Duration clockOffset{};
    // The store's learning environment.
    WallTime now() const override { return scheduler().clock().wall() + clockOffset; }
    double uniform(double, double) override { return retryDelay; }
    bool learningEnabled() const override { return learning; }
    QList<DictionaryLearningBatch> learned;

    void TearDown() override {
        store.reset();
        session.reset();
    }

    dev::DictionaryBook& book() { return server.service().dictionaries(); }

    void makeStore(bool configure = true) {
        store = std::make_unique<DictionaryStore>(
            DictionaryStore::Setup{.defaults = defaults, .client = &client}, *this);
        QObject::connect(store.get(), &DictionaryStore::learned,
                         [this](const DictionaryLearningBatch& batch) { learned << batch; });
        if (configure) {
            store->configure(session.get(), nullptr);
            idle();
        }
    }
    void signIn(const QString& token = QStringLiteral("tok-A"), qint64 user = 7) {
        signInTestUser(*session, token, user);
        idle();
    }
    void signOut() {
        session->signOut();
        idle();
    }
    // Everything started has ended: no task of the store runs, nothing waits on the main queue.
    void idle() {
        ASSERT_TRUE(scheduler().pumpUntil([this] {
            return (!store || test::DictionaryStoreProbe::runningTasks(*store) == 0) &&
                   MainQueue::instance().isIdle();
        }));
    }
    void restart() {
        store.reset();
        session.reset();
        defaults->flush();
        defaults = std::make_shared<UserDefaults>(defaultsPath);
        session = makeTestSessionStore(keys, *defaults, client);
        makeStore();
    }

    std::vector<dev::RecordedRequest> requests(const QByteArray& method, const QString& action = {}) {
        std::vector<dev::RecordedRequest> out;
        for (const auto& r : server.service().requestsFor(QStringLiteral("dictionary"), action))
            if (r.method == method)
                out.push_back(r);
        return out;
    }
    int puts() { return int(requests("PUT").size()); }
    QJsonObject lastPut() {
        const auto all = requests("PUT");
        return all.empty() ? QJsonObject() : QJsonDocument::fromJson(all.back().body).object();
    }
    QStringList words() const {
        QStringList out;
        for (const DictionaryWord& w : store->words())
            out << w.word;
        return out;
    }
    static QStringList serverWords(const QJsonObject& doc) {
        QStringList out;
        for (const QJsonValue& w : doc.value(QStringLiteral("dictionary")).toArray())
            out << w.toObject().value(QStringLiteral("word")).toString();
        return out;
    }
    static QJsonObject serverWord(const QString& word, const QString& source = QStringLiteral("manual"),
                                  const QJsonArray& corrections = {}) {
        return {{QStringLiteral("word"), word},
                {QStringLiteral("source"), source},
                {QStringLiteral("created_at"), QStringLiteral("2025-06-01T10:00:00Z")},
                {QStringLiteral("corrections"), corrections}};
    }
    static QJsonObject pairJson(const QString& from, const QString& to,
                                const QString& language = QStringLiteral("de")) {
        return {{QStringLiteral("from"), from},
                {QStringLiteral("to"), to},
                {QStringLiteral("language"), language}};
    }
    static QJsonObject serverRule(const QString& original, const QString& replacement, bool enabled = true) {
        return {{QStringLiteral("original"), original},
                {QStringLiteral("replacement"), replacement},
                {QStringLiteral("enabled"), enabled}};
    }
    // The answer the service gives a GET for `token` now, as raw bytes (for scripted answers).
    QByteArray documentBytes(const QString& token = QStringLiteral("tok-A")) {
        QJsonObject doc = book().document(token);
        doc.insert(QStringLiteral("success"), true);
        return QJsonDocument(doc).toJson(QJsonDocument::Compact);
    }
};

} // namespace zv::test
