#pragma once
// The lease one tab holds on a data directory, kept in the origin's localStorage (which
// every tab of the origin reads at once, unlike the browser's asynchronous locks). The
// record is "<tab id> <expiry in ms since the epoch>"; the holder renews it every
// second and removes it when its page goes away. A record past its expiry belongs to a
// tab that died without saying so; a record that does not parse is nobody's.
// Pure logic, without the browser, so the desktop's tests check it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine::weblock {

// How long a lease lasts unrenewed. Long, because a hidden tab's timers may fire only
// once a minute; the page's unload removes the record at once in the usual case.
constexpr std::int64_t LEASE_MS = 90'000;

struct Lease {
    std::string tab;
    std::int64_t expiresMs = 0;
};

std::optional<Lease> ParseLease(std::string_view record);
std::string FormatLease(const Lease& lease);
// Whether `tab` may take (or keep) the directory whose record is `record` (empty: none).
bool MayHold(std::string_view record, std::string_view tab, std::int64_t nowMs);
// The localStorage key of the lease on `dataDir`.
std::string LeaseKey(std::string_view dataDir);

} // namespace engine::weblock
