/*
 * Turns a consent answer into a fixed lowercase word; a value outside the enum also yields
 * "unknown".
 */
#include "engine/services/Consent.h"

namespace engine::services {

const char* ConsentAnswerName(ConsentAnswer answer) {
  switch (answer) {
    case ConsentAnswer::Granted:
      return "granted";
    case ConsentAnswer::Denied:
      return "denied";
    case ConsentAnswer::Unknown:
      break;
  }
  return "unknown";
}

}  // namespace engine::services
