#pragma once

namespace platform {

// The cores the calling thread may run on: those of its affinity mask, which a container's cpuset or
// taskset narrows while the machine still reports all of its own; else what the machine reports. At
// least one. Work spread over more processes than this only makes them wait for each other.
unsigned UsableCores();

}  // namespace platform
