#pragma once
// The values a web field write and a context read speak in.

#include "fields/FieldAnchor.h"

#include <QString>
#include <QUuid>

#include <cstdint>
#include <variant>

namespace zv {

// The text around the caret of a web field.
struct WebContext {
    QString before;
    QString after;
    std::int64_t selectionLength = 0;
    bool operator==(const WebContext&) const = default;
};

enum class WebWritePath { execCommand, setRangeText };

// How the writes of one dictation into a web field ended, settled when live delivery completes.
enum class WebResult { delivered, unconfirmed, failed };

struct WebWriteResult {
    // The page took the text; `before` is the text before the caret afterwards.
    struct Confirmed {
        QString before;
        WebWritePath path = WebWritePath::execCommand;
        bool operator==(const Confirmed&) const = default;
    };
    // Nothing reached the page.
    struct NotSent {
        QString reason;
        bool operator==(const NotSent&) const = default;
    };
    // The page says the field is no longer the one addressed.
    struct Invalid {
        QString reason;
        bool operator==(const Invalid&) const = default;
    };
    // The text may or may not have arrived.
    struct Unclear {
        bool operator==(const Unclear&) const = default;
    };
    std::variant<Confirmed, NotSent, Invalid, Unclear> value;
    bool operator==(const WebWriteResult&) const = default;
};

// The web field writer addresses an anchored web field by the anchor itself: the connection it
// came through and the extension's address of the field.
using WebFieldTarget = WebFieldAnchor;

} // namespace zv
