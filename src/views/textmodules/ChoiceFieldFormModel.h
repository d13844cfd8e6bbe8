#pragma once
// One opening of the choice form: the options as a list (edited, added at the end, never
// reordered), the default option, and the field text they make. A fresh form for every opening.

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace zv {

class ChoiceFieldFormModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the text-module editor makes a choice form for each opening")
    Q_PROPERTY(QStringList options READ options NOTIFY changed)
    // The default option's index, -1 for none.
    Q_PROPERTY(int preset READ presetIndex NOTIFY changed)
    Q_PROPERTY(bool editing READ editing CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString confirmLabel READ confirmLabel CONSTANT)
    Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY changed)
    Q_PROPERTY(bool canAddOption READ canAddOption NOTIFY changed)

public:
    static constexpr int kMaxOptions = 20;

    // `editing`: the options of the choice being edited (else two empty options).
    ChoiceFieldFormModel(bool editing, QStringList options, std::optional<int> preset,
                         QObject* parent = nullptr);

    const QStringList& options() const { return options_; }
    std::optional<int> preset() const { return preset_; }
    int presetIndex() const { return preset_.value_or(-1); }
    bool editing() const { return editing_; }
    QString title() const;
    QString confirmLabel() const;
    bool canConfirm() const;
    bool canAddOption() const { return options_.size() < kMaxOptions; }
    std::optional<QString> token() const;

    Q_INVOKABLE void setOption(int index, const QString& text);
    Q_INVOKABLE void addOption();
    Q_INVOKABLE void togglePreset(int index);
    // "Einfügen" / "Übernehmen": reports the field text when the options make one.
    Q_INVOKABLE void confirm();
    Q_INVOKABLE void cancel();

Q_SIGNALS:
    void changed();
    void confirmed(const QString& token);
    void cancelled();

private:
    bool editing_;
    QStringList options_;
    std::optional<int> preset_;
};

} // namespace zv
