#include "foundation/Plural.h"

namespace zv {

QString plural(qint64 count, const QString& one, const QString& other) {
    const QString& form = count == 1 ? one : other;
    if (!form.contains(QLatin1String("%1")))
        return form;
    return form.arg(count);
}

} // namespace zv
