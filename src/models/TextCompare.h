#pragma once
// Text equality as the user sees it: canonically equivalent spellings are the same text.

#include <QString>

namespace zv {

inline bool canonicallyEqual(const QString& a, const QString& b) {
    if (a == b)
        return true;
    return a.normalized(QString::NormalizationForm_D) == b.normalized(QString::NormalizationForm_D);
}

} // namespace zv
