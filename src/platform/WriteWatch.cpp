/*
 * Stores the installed watch with release order, pairing with InstalledWriteWatch's acquire load,
 * so readers see the watch fully built.
 */
#include "platform/WriteWatch.h"

namespace qm {

namespace write_watch_detail {
std::atomic<WriteWatch*> installed{nullptr};
} // namespace write_watch_detail

void InstallWriteWatch(WriteWatch* watch)
{
    write_watch_detail::installed.store(watch, std::memory_order_release);
}

} // namespace qm
