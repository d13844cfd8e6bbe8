#pragma once
// A dictation pipeline over real stores: a real history database and recording folders in a
// temporary folder, a signed-in session (user 7), the settings. Virtual wall time is moved close
// to the real creation time of files, so that a capture's age is set by moving virtual time.

#include "controller/DictationPipeline.h"
#include "foundation/UserDefaults.h"
#include "history/HistoryStore.h"
#include "networking/APIClient.h"
#include "networking/AccountTypes.h"
#include "networking/AppCompatibilityGate.h"
#include "networking/KeychainStore.h"
#include "platform/audiofile/AudioFile.h"
#include "platform/keychain/sim/SimKeychain.h"
#include "stores/SessionStore.h"
#include "stores/SettingsStore.h"
#include "support/BuiltLater.h"
#include "support/ControllerSeamFakes.h"
#include "support/ControllerState.h"
#include "support/PipelineCollaboratorSet.h"
#include "support/ServiceFixture.h"
#include "support/TestSessionStore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

namespace zv::test {

struct RecoveryFixture {
    static constexpr qint64 kUser = 7;
    static inline const QString kToken = QStringLiteral("tok-1");

    // `age`: how old the captures made by this fixture are (virtual now minus their creation).
    // Virtual time only moves forward: fixtures made one after another in a test must not get
    // younger.
    // `more` hands the pipeline collaborators of the test's own beside the stores.
    explicit RecoveryFixture(Duration age = std::chrono::hours(1), bool openableHistory = true,
                             const std::function<void(PipelineCollaboratorSet::Given&)>& more = {}) {
        QFile probe(makeTempDir() + QStringLiteral("/probe"));
        EXPECT_TRUE(probe.open(QIODevice::WriteOnly));
        probe.close();
        QFileInfo info(probe.fileName());
        const QDateTime born = info.birthTime().isValid() ? info.birthTime() : info.lastModified();
        const WallTime created{std::chrono::milliseconds(born.toMSecsSinceEpoch())};
        scheduler().sleepSystem(created - Scheduler::current().clock().wall() + age);

        settings = std::make_unique<SettingsStore>(*defaults);
        session = makeTestSessionStore(keys, *defaults, client);
        signIn(kToken, kUser);

        HistoryStore::Setup setup;
        setup.databaseFile = openableHistory ? support + QStringLiteral("/history.sqlite")
                                             : support + QStringLiteral("/blocker/history.sqlite");
        if (!openableHistory) {
            QFile blocker(support + QStringLiteral("/blocker"));
            EXPECT_TRUE(blocker.open(QIODevice::WriteOnly));
        }
        setup.folders = {support, QStringLiteral("at.qelto.test"), std::nullopt, makeTempDir()};
        setup.ioQueue = DispatchQueue::create(QString::fromLatin1(AudioFileStore::kQueueLabel));
        setup.audioFiles = files;
        setup.defaults = defaults;
        setup.busyTimeoutMs = 0;
        history = std::make_unique<HistoryStore>(std::move(setup));
        history->configure(settings.get(), session.get());
        scheduler().settle();

        PipelineCollaboratorSet::Given given{
            .settings = settings.get(), .store = session.get(), .history = history.get(), .api = &client};
        if (more)
            more(given);
        rig.build(std::move(given));
        controller.build(fakes.seams(), rig->collaborators());
        spies.install(controller);
        fakes.notices.on.postNotice = [this](const NotificationEvent& event) { notices.push_back(event); };
    }
    ~RecoveryFixture() {
        controller.reset();
        rig.reset();
        history.reset();
        session.reset();
    }

    void signIn(const QString& token, qint64 user) { signInTestUser(*session, token, user); }

    // Sets the transcript retention and lets the clean-up it starts finish first: the captures
    // written next are older than virtual now, and a clean-up still running would find them half
    // written.
    void retain(HistoryRetention retention) {
        settings->setTranscriptRetention(retention);
        scheduler().settle();
    }

    // A readable capture of `frames` samples, tagged for `user` (none: untagged).
    QString capture(std::optional<qint64> user = kUser, int frames = 8000) {
        const QString url = history->audioStore().makeCaptureURL(user);
        auto writer = files->createForWriting(url, AudioFileSettings{});
        EXPECT_TRUE(writer);
        std::vector<float> samples(std::size_t(frames), 0.1f);
        EXPECT_TRUE((*writer)->write(samples.data(), frames));
        return url;
    }
    QString id(const QString& url) { return history->audioStore().dictationID(url).value_or(QString()); }
    void sidecar(const QString& url, const QString& partial,
                 std::optional<QString> moduleSlug = std::nullopt) {
        RescueContext context;
        context.processing.context = QStringLiteral("default");
        context.processing.mainLanguage = QStringLiteral("de");
        context.processing.moduleSlug = std::move(moduleSlug);
        context.partial = partial;
        QFile file(AudioFileStore::sidecarURL(url));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(encodeRescueContext(context)).toJson());
    }
    // Sets the file's modification time to `ago` before virtual now.
    void touch(const QString& url, Duration ago) {
        const auto at = Scheduler::current().clock().wall() - ago;
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count();
        const timespec t{time_t(ns / 1'000'000'000), long(ns % 1'000'000'000)};
        const timespec times[2] = {t, t};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(url).constData(), times, 0), 0);
    }
    void putInHistory(const QString& url) {
        DictationRecord record;
        record.id = id(url);
        record.createdAt = Scheduler::current().clock().wall();
        record.finalText = QStringLiteral("Schon gespeichert.");
        record.rawText = record.finalText;
        HistoryDatabase* db = history->database();
        ASSERT_TRUE(db);
        const auto inserted = db->queue()->sync(
            [&] { return db->insert(record, std::nullopt, std::nullopt, std::nullopt, false); });
        EXPECT_TRUE(inserted.value_or(false));
    }
    QStringList listedIDs() const {
        QStringList out;
        for (const auto& item : history->recovery().items())
            out << item.id;
        return out;
    }
    const DictationRecoveryStore::Item* item(const QString& url) { return history->recovery().item(id(url)); }
    QString keptCopy(const QString& url) {
        return support + QStringLiteral("/audio/") + id(url) + QStringLiteral(".m4a");
    }

    ServiceFixture server;
    AppCompatibilityGate gate;
    APIClient client{server.routerURL(), &gate};
    sim::SimKeychain keychain;
    KeychainStore keys{keychain, QStringLiteral("at.qelto.zelvan.zodi")};
    QString support = makeTempDir(QStringLiteral("support"));
    std::shared_ptr<UserDefaults> defaults =
        std::make_shared<UserDefaults>(makeTempDir() + QStringLiteral("/defaults.json"));
    std::shared_ptr<AudioFiles> files = makeAudioFiles(PlatformChoice::Real);
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<SessionStore> session;
    std::unique_ptr<HistoryStore> history;
    std::vector<NotificationEvent> notices;
    // The recovery list the controller owns, and its state.
    RecoveryOffers& recovery() { return test::recoveryOffers(controller); }
    auto& recoveryState() { return test::stateOf(recovery()); }

    SeamFakes fakes; // declared before the controller: they outlive it
    PartSpies spies;
    BuiltLater<PipelineCollaboratorSet> rig;
    BuiltLater<DictationPipeline> controller;
};

} // namespace zv::test
