// How long a probe waits for the network before it gives up: every probe's
// exchange ends by itself within this many seconds.
#pragma once

namespace installer::probes {

constexpr double kDefaultProbeWaitSeconds = 30;

}  // namespace installer::probes
