// What views can bind to: every change signal of a store belongs to a property, and the
// enumerations views show are known to the meta-object system (so QML sees names, not numbers).

#include "agent/AgentInboxStore.h"
#include "services/AnnouncementService.h"
#include "stores/AccountMessageStore.h"
#include "stores/AccountStore.h"
#include "stores/AppRouter.h"
#include "stores/SessionStore.h"
#include "stores/SettingsStore.h"
#include "support/TestEnvironment.h"

#include <QMetaEnum>
#include <QMetaMethod>
#include <QMetaProperty>

#include <gtest/gtest.h>

namespace zv::test {

TEST(PublishedState, EveryChangeSignalOfAStoreNotifiesAProperty) {
    const QMetaObject* stores[] = {
        &AppRouter::staticMetaObject,           &AccountMessageStore::staticMetaObject,
        &AnnouncementService::staticMetaObject, &AgentInboxStore::staticMetaObject,
        &AccountStore::staticMetaObject,        &SessionStore::staticMetaObject,
        &SettingsStore::staticMetaObject};
    for (const QMetaObject* meta : stores) {
        SCOPED_TRACE(meta->className());
        for (int m = meta->methodOffset(); m < meta->methodCount(); ++m) {
            const QMetaMethod method = meta->method(m);
            if (method.methodType() != QMetaMethod::Signal || !method.name().endsWith("Changed"))
                continue;
            bool notifies = false;
            for (int p = meta->propertyOffset(); p < meta->propertyCount() && !notifies; ++p)
                notifies = meta->property(p).notifySignalIndex() == m;
            EXPECT_TRUE(notifies) << method.name().constData() << " has no property";
        }
    }
}

TEST(PublishedState, EnumerationsViewsShowHaveNames) {
    struct Case {
        QMetaEnum meta;
        const char* firstKey;
    };
    const Case cases[] = {
        {QMetaEnum::fromType<MainDestination>(), "start"},
        {QMetaEnum::fromType<SettingsCategory::Kind>(), "module"},
        {QMetaEnum::fromType<TriggerMode>(), "hold"},
        {QMetaEnum::fromType<EnhancementLevel>(), "none"},
        {QMetaEnum::fromType<NotificationPosition>(), "topRight"},
        {QMetaEnum::fromType<DiktatKlang>(), "sanft"},
        {QMetaEnum::fromType<AgentBedenkzeit>(), "kurz"},
        {QMetaEnum::fromType<AppUILanguage>(), "de"},
        {QMetaEnum::fromType<AudioInputMode>(), "systemDefault"},
        {QMetaEnum::fromType<HistoryRetention>(), "unlimited"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.meta.isValid());
        SCOPED_TRACE(c.meta.name());
        EXPECT_STREQ(c.meta.key(0), c.firstKey);
    }
    // The values of the settings store's enumerated properties carry their names.
    const QMetaObject& settings = SettingsStore::staticMetaObject;
    for (const char* name : {"triggerMode", "enhancementLevel", "notificationPosition", "diktatKlang",
                             "uiLanguage", "audioInputMode", "transcriptRetention"}) {
        SCOPED_TRACE(name);
        const QMetaProperty property = settings.property(settings.indexOfProperty(name));
        ASSERT_TRUE(property.isValid());
        const QMetaType type = property.metaType();
        EXPECT_TRUE(type.flags().testFlag(QMetaType::IsEnumeration));
        const QMetaObject* scope = type.metaObject();
        ASSERT_NE(scope, nullptr);
        const QByteArray typeName = QByteArray(type.name()).split(':').last();
        EXPECT_GE(scope->indexOfEnumerator(typeName.constData()), 0) << type.name();
    }
}

} // namespace zv::test
