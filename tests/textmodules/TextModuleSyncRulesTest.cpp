// Folding a stale answer into one module's local state: the whole decision table, and what counts
// as the same content.

#include "stores/TextModuleSyncRules.h"

#include <gtest/gtest.h>

namespace zv {

namespace detail_TextModuleSyncRulesTest {

using namespace TextModuleSyncRules;
using Live = TextModuleServerStateCase::Live;
using Deleted = TextModuleServerStateCase::Deleted;

TextModule module(const char* title, int revision) {
    TextModule m;
    m.id = QUuid::fromString(QStringLiteral("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"));
    m.title = QString::fromUtf8(title);
    m.bodySource = QStringLiteral("Hallo [[Name]]");
    m.revision = revision;
    m.updatedAt = WallTime(std::chrono::seconds(revision));
    return m;
}

TEST(TextModuleSyncRulesTest, StaleAnswers) {
    const TextModule sent = module("Brief", 1);
    const TextModule edited = module("Brief neu", 1);
    const TextModule serverSame = module("Brief", 5);
    const TextModule serverOther = module("Anders", 5);
    const TextModuleServerState liveSame = Live{serverSame}, liveOther = Live{serverOther};
    const TextModuleServerState gone = Deleted{sent.id, 6};
    auto op = [](OpKind kind, TextModule m, int base = 1) {
        return TextModulePendingOp{kind, base, std::move(m), std::nullopt};
    };
    const auto up = OpKind::upsert;
    const auto del = OpKind::remove;
    struct Row {
        const char* name;
        TextModuleSentOp sent;
        std::optional<TextModulePendingOp> latest;
        std::optional<TextModuleServerState> server;
        Resolution expected;
    };
    const TextModuleSentOp sentUp{up, 1, sent};
    const TextModuleSentOp sentDel{del, 1, sent};
    const TextModuleSentOp sentNew{up, 0, sent};
    const Row rows[] = {
        {"delete, no state", sentDel, std::nullopt, std::nullopt, {}},
        {"delete, deleted", sentDel, op(up, edited), gone, {}},
        {"delete, same",
         sentDel,
         std::nullopt,
         liveSame,
         {serverSame, Requeue{del, 5, serverSame}, std::nullopt}},
        {"delete, other",
         sentDel,
         std::nullopt,
         liveOther,
         {serverOther, std::nullopt, TextModuleConflict{ConflictReason::notDeletedChanged, serverOther}}},
        {"save then delete, no state", sentUp, op(del, sent), std::nullopt, {}},
        {"save then delete, deleted", sentUp, op(del, sent), gone, {}},
        {"save then delete, same",
         sentUp,
         op(del, sent),
         liveSame,
         {serverSame, Requeue{del, 5, serverSame}, std::nullopt}},
        {"save then delete, other",
         sentUp,
         op(del, sent),
         liveOther,
         {serverOther, std::nullopt, TextModuleConflict{ConflictReason::notDeletedChanged, serverOther}}},
        {"save, no state",
         sentUp,
         std::nullopt,
         std::nullopt,
         {std::nullopt, std::nullopt, TextModuleConflict{ConflictReason::deletedElsewhere, sent}}},
        {"new module, deleted, unchanged", sentNew, op(up, sent, 0), gone, {}},
        {"new module, deleted, edited",
         sentNew,
         op(up, edited, 0),
         gone,
         {std::nullopt, std::nullopt, TextModuleConflict{ConflictReason::deletedElsewhere, edited}}},
        {"save, deleted",
         sentUp,
         std::nullopt,
         gone,
         {std::nullopt, std::nullopt, TextModuleConflict{ConflictReason::deletedElsewhere, sent}}},
        {"save, same, edited since",
         sentUp,
         op(up, edited),
         liveSame,
         {serverSame, Requeue{up, 5, edited}, std::nullopt}},
        {"save, same, unchanged", sentUp, op(up, sent), liveSame, {serverSame, std::nullopt, std::nullopt}},
        {"save, other",
         sentUp,
         op(up, edited),
         liveOther,
         {serverOther, std::nullopt, TextModuleConflict{ConflictReason::changedElsewhere, edited}}},
    };
    for (const Row& row : rows)
        EXPECT_TRUE(resolve(row.sent, row.latest, row.server) == row.expected) << row.name;
}

TEST(TextModuleSyncRulesTest, SameContentAndRawTexts) {
    TextModule a = module("Grüße", 1);
    TextModule b = module("Gru\u0308ße", 9);
    b.updatedAt = WallTime{};
    EXPECT_TRUE(sameContent(a, b));
    a.spokenAliases = {QStringLiteral("x"), QStringLiteral("y")};
    b.spokenAliases = {QStringLiteral("y"), QStringLiteral("x")};
    EXPECT_FALSE(sameContent(a, b));
    b.spokenAliases = a.spokenAliases;
    b.isEnabled = false;
    EXPECT_FALSE(sameContent(a, b));
    b.isEnabled = true;
    b.schemaVersion = 2;
    EXPECT_FALSE(sameContent(a, b));

    EXPECT_EQ(toRaw(OpKind::remove), QStringLiteral("delete"));
    EXPECT_EQ(opKindFromRaw(QStringLiteral("upsert")), OpKind::upsert);
    EXPECT_EQ(opKindFromRaw(QStringLiteral("remove")), std::nullopt);
    EXPECT_EQ(conflictReasonFromRaw(QStringLiteral("nameTaken")), ConflictReason::nameTaken);
    EXPECT_EQ(conflictReasonFromRaw(QStringLiteral("NameTaken")), std::nullopt);
}

} // namespace detail_TextModuleSyncRulesTest

} // namespace zv
