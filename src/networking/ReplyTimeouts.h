#pragma once
// The time-outs of one network request, on the scheduler's clock. The scheduler's timers end the
// transfer; Qt's own transfer limit is set only as a backstop, at twice the time-out.

#include "base/Clock.h"

#include <functional>
#include <optional>

class QNetworkReply;
class QNetworkRequest;

namespace zv {

struct ReplyTimeouts {
    // The whole transfer.
    std::optional<Duration> total;
    // A stretch without progress up or down; each progress starts it anew.
    std::optional<Duration> idle;
};

// Qt's transfer limit on `request` at twice `timeout`: a backstop, never the one relied on.
void setBackstopTimeout(QNetworkRequest& request, Duration timeout);

// Arms the time-outs of `reply` on the main queue; the reply's finish cancels them. When one
// passes first, `expired` runs; by default it aborts the reply, whose finished handler then
// reports. Call it before connecting to the reply's `finished`.
void limitReply(QNetworkReply* reply, const ReplyTimeouts& timeouts, std::function<void()> expired = {});

// The transfer itself broke (connection, abort, time-out): no answer came, even when its head had
// already arrived.
bool transferFailed(const QNetworkReply& reply);

// The HTTP status of an answered reply; 0 when the transfer failed or no status came.
int answeredStatus(const QNetworkReply& reply);

} // namespace zv
