/*
 * Keeps the installed services in one function-local static, built on first use and swapped whole
 * by Install.
 */
#include "engine/services/Services.h"

#include <utility>

namespace engine::services {
namespace {

ServiceSet& Slots() {
  static ServiceSet slots;
  return slots;
}

}  // namespace

const ServiceSet& Installed() { return Slots(); }

ServiceSet Install(ServiceSet set) { return std::exchange(Slots(), std::move(set)); }

}  // namespace engine::services
