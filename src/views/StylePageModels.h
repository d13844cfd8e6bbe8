#pragma once
// The two tester pages over the settings store: the writing style per kind of program and the
// strength of the text enhancement. Both only read and write their switches in the store.

#include "models/ModuleMode.h"
#include "models/WritingStyle.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace zv {

class SettingsStore;

QString styleGroupTitle(StyleGroup group);
// "z. B. …"; empty for `other`.
QString styleGroupExample(StyleGroup group);
QString styleOptionTitle(StyleOption option);

class WritingStyleModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the application object makes the writing-style model")
    // Per group in display order: {title, desc, badge}; the badge is "Aus" while its switch is off.
    Q_PROPERTY(QVariantList groups READ groups NOTIFY changed)
    // Per group, its switch rows: {kind ("group" or "option"), option, title, setting, checked,
    // enabled}. The group switch comes first (none for `other`); while it is off the option rows
    // are not enabled.
    Q_PROPERTY(QVariantList switchRows READ switchRows NOTIFY changed)

public:
    explicit WritingStyleModel(SettingsStore& settings);

    QVariantList groups() const;
    QVariantList switchRows() const;

    Q_INVOKABLE void setGroupEnabled(int group, bool on);
    Q_INVOKABLE void setOption(int group, const QString& option, bool on);

Q_SIGNALS:
    void changed();

private:
    SettingsStore& settings_;
};

// One choice of the enhancement page.
struct EnhancementOption {
    EnhancementLevel level = EnhancementLevel::full;
    QString title;
    QString desc;
    bool comingSoon = false;
    bool operator==(const EnhancementOption&) const = default;
};

// The two options the main window offers: light, then full.
std::vector<EnhancementOption> standardEnhancementOptions();

struct EnhancementRow {
    bool selected = false;
    bool deviates = false;
    bool interactive = true;
    bool operator==(const EnhancementRow&) const = default;
};

// A coming-soon option is never selected; the selected row deviates while the level is not `full`.
EnhancementRow enhancementRow(const EnhancementOption& option, EnhancementLevel current);

class EnhancementModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the application object makes the enhancement model")
    // Per option: {title, desc, selected, deviates, interactive}.
    Q_PROPERTY(QVariantList options READ options NOTIFY changed)

public:
    EnhancementModel(SettingsStore& settings, std::vector<EnhancementOption> options);

    QVariantList options() const;
    // Stores the option's level, again when it is already chosen; a coming-soon option does nothing.
    Q_INVOKABLE void pick(int index);

Q_SIGNALS:
    void changed();

private:
    SettingsStore& settings_;
    std::vector<EnhancementOption> options_;
};

} // namespace zv
