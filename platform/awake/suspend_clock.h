#pragma once

namespace platform::awake {

// Seconds the machine spent suspended since boot: CLOCK_BOOTTIME minus CLOCK_MONOTONIC (only the first counts
// the time asleep). It grows only across a suspend, never with a change of the wall clock.
double suspendedSeconds();

}  // namespace platform::awake
