#pragma once
// A settings store on a real defaults file that a test can restart as a new process would.

#include "foundation/UserDefaults.h"
#include "stores/SettingsStore.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>

namespace zv::test {

class SettingsFixture : public ::testing::Test {
protected:
    QString path = makeTempDir(QStringLiteral("settings")) + QStringLiteral("/defaults.json");
    std::unique_ptr<UserDefaults> defaults = std::make_unique<UserDefaults>(path);
    LanguageEnvironment languages{{QStringLiteral("de-AT"), QStringLiteral("en-US")}, {QStringLiteral("de")}};
    std::unique_ptr<SettingsStore> store;

    SettingsStore& start() {
        store = std::make_unique<SettingsStore>(*defaults, languages);
        return *store;
    }
    // Ends the store and the defaults, then opens the same file again.
    SettingsStore& restart() {
        store.reset();
        defaults->flush();
        defaults.reset();
        defaults = std::make_unique<UserDefaults>(path);
        return start();
    }
    // What is on disk, read through a fresh defaults object.
    std::unique_ptr<UserDefaults> reopenFile() {
        defaults->flush();
        return std::make_unique<UserDefaults>(path);
    }
    void setData(const QString& key, const QByteArray& json) { defaults->set(key, QVariant(json)); }
};

inline QStringList texts(std::initializer_list<const char*> items) {
    QStringList out;
    for (const char* item : items)
        out.push_back(QString::fromUtf8(item));
    return out;
}

inline QStringList sorted(QStringList list) {
    list.sort();
    return list;
}

} // namespace zv::test
