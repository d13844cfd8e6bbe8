#include "foundation/NotificationCenter.h"
#include "foundation/DispatchQueue.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

namespace zv {

TEST(NotificationCenter, DeliversByNameOnTheMainThreadUntilRemoved) {
    NotificationCenter center;
    QObject context;
    std::vector<QString> got;
    bool allOnMain = true;
    const auto token =
        center.addObserver(QStringLiteral("authDidClear"), &context, [&](const QVariantMap& info) {
            got.push_back(info.value(QStringLiteral("reason")).toString());
            allOnMain = allOnMain && QThread::currentThread() == QCoreApplication::instance()->thread();
        });
    center.addObserver(QStringLiteral("other"), nullptr,
                       [&](const QVariantMap&) { got.push_back(QStringLiteral("other")); });

    center.post(QStringLiteral("authDidClear"), {{QStringLiteral("reason"), QStringLiteral("signedOut")}});
    auto q = DispatchQueue::create(QStringLiteral("at.qelto.zelvan.zodi.poster"));
    q->sync([&] {
        center.post(QStringLiteral("authDidClear"), {{QStringLiteral("reason"), QStringLiteral("expired")}});
    });
    test::scheduler().settle();
    EXPECT_EQ(got, (std::vector<QString>{QStringLiteral("signedOut"), QStringLiteral("expired")}));
    EXPECT_TRUE(allOnMain);

    center.removeObserver(token);
    center.post(QStringLiteral("authDidClear"));
    EXPECT_EQ(got.size(), 2u);
}

TEST(NotificationCenter, AnObserverEndsWithItsContextAndMayRemoveAnotherDuringDelivery) {
    NotificationCenter center;
    int first = 0, second = 0;
    NotificationCenter::Token secondToken = 0;
    {
        QObject context;
        center.addObserver(QStringLiteral("n"), &context, [&](const QVariantMap&) {
            ++first;
            center.removeObserver(secondToken);
        });
        secondToken = center.addObserver(QStringLiteral("n"), nullptr, [&](const QVariantMap&) { ++second; });
        center.post(QStringLiteral("n"));
    }
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0); // removed by the first observer before its turn
    center.post(QStringLiteral("n"));
    EXPECT_EQ(first, 1); // its context is gone
}

} // namespace zv
