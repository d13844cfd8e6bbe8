#pragma once
// The observable object behind one history row: one entry's record plus the row's interface
// state. The history store keeps one per entry id, so a row keeps its identity and flags across
// reloads, pages and searches.

#include "models/DictationRecord.h"

#include <QObject>

#include <optional>

namespace zv {

class HistoryRowModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString displayText READ displayText NOTIFY recordChanged)
    Q_PROPERTY(bool isRefined READ isRefined NOTIFY recordChanged)
    Q_PROPERTY(bool isRetrying READ isRetrying WRITE setRetrying NOTIFY isRetryingChanged)
    Q_PROPERTY(bool isShadowPending READ isShadowPending WRITE setShadowPending NOTIFY isShadowPendingChanged)
    Q_PROPERTY(bool isSelected READ isSelected WRITE setSelected NOTIFY isSelectedChanged)
    Q_PROPERTY(bool isHovered READ isHovered WRITE setHovered NOTIFY isHoveredChanged)
    Q_PROPERTY(bool isMenuOpen READ isMenuOpen WRITE setMenuOpen NOTIFY isMenuOpenChanged)
    Q_PROPERTY(bool isExpanded READ isExpanded WRITE setExpanded NOTIFY isExpandedChanged)

public:
    explicit HistoryRowModel(const DictationRecord& record);

    const QString& id() const { return id_; }
    WallTime createdAt() const { return createdAt_; }
    const std::optional<QString>& moduleSlug() const { return moduleSlug_; }

    const DictationRecord& record() const { return record_; }
    void setRecord(const DictationRecord& record);
    QString displayText() const;
    bool isRefined() const;

    bool isRetrying() const { return isRetrying_; }
    void setRetrying(bool value);
    const std::optional<QString>& retryError() const { return retryError_; }
    void setRetryError(const std::optional<QString>& value);
    bool isShadowPending() const { return isShadowPending_; }
    void setShadowPending(bool value);
    const std::optional<QString>& shadowError() const { return shadowError_; }
    void setShadowError(const std::optional<QString>& value);
    bool isSelected() const { return isSelected_; }
    void setSelected(bool value);
    bool isHovered() const { return isHovered_; }
    void setHovered(bool value);
    bool isMenuOpen() const { return isMenuOpen_; }
    void setMenuOpen(bool value);
    bool isExpanded() const { return isExpanded_; }
    void setExpanded(bool value);

Q_SIGNALS:
    void recordChanged();
    void isRetryingChanged();
    void retryErrorChanged();
    void isShadowPendingChanged();
    void shadowErrorChanged();
    void isSelectedChanged();
    void isHoveredChanged();
    void isMenuOpenChanged();
    void isExpandedChanged();

private:
    QString id_;
    WallTime createdAt_;
    std::optional<QString> moduleSlug_;
    DictationRecord record_;
    bool isRetrying_ = false;
    std::optional<QString> retryError_;
    bool isShadowPending_ = false;
    std::optional<QString> shadowError_;
    bool isSelected_ = false;
    bool isHovered_ = false;
    bool isMenuOpen_ = false;
    bool isExpanded_ = false;
};

} // namespace zv
