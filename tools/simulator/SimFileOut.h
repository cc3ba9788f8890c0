// The simulator's files go through the program's safe-write path: a simulated survey written over
// an earlier one replaces each file whole or not at all, and the same targets are refused (an
// open project, pipes, devices, folders).
#pragma once

#include <functional>
#include <ostream>
#include <string>

namespace kv {

// Writes `path` with what `fill` streams. Error text naming the file, empty on success.
std::string WriteSimulatedFile(const std::string& path,
                               const std::function<void(std::ostream&)>& fill);

}  // namespace kv
