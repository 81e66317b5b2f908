/*
 * Turns a lease into its stored text and back, and decides from a stored record and the current
 * time whether a tab may take the lease.
 */
#include "engine/platform/web/TabLock.h"

#include <charconv>

namespace engine::weblock {

std::optional<Lease> ParseLease(std::string_view record) {
    const auto space = record.find(' ');
    if (space == 0 || space == std::string_view::npos) return std::nullopt;
    Lease lease;
    lease.tab = std::string(record.substr(0, space));
    const std::string_view number = record.substr(space + 1);
    if (number.empty()) return std::nullopt;
    // The number must use up the rest of the record: "t1 100x" stops at the x and yields no lease,
    // so MayHold lets any tab in.
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), lease.expiresMs);
    if (ec != std::errc() || end != number.data() + number.size()) return std::nullopt;
    return lease;
}

std::string FormatLease(const Lease& lease) {
    return lease.tab + ' ' + std::to_string(lease.expiresMs);
}

bool MayHold(std::string_view record, std::string_view tab, std::int64_t nowMs) {
    const auto lease = ParseLease(record);
    if (!lease) return true;
    return lease->tab == tab || lease->expiresMs <= nowMs;
}

std::string LeaseKey(std::string_view dataDir) {
    return "zentrix.lock:" + std::string(dataDir);
}

} // namespace engine::weblock
