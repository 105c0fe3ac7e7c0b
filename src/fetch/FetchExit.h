#pragma once

// Exit statuses of brimlet-fetch; the body is on stdout only with Ok.
namespace FetchExit {
enum : int {
    Ok = 0,
    Failed = 1, // transport, HTTP status, time-out, size cap
    Usage = 2, // arguments Brimlet never gives
    NoTls = 3, // https asked, and Qt's network layer has no TLS backend
};
} // namespace FetchExit
