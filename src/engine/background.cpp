#include "engine/background.h"

#ifdef __linux__
#include <sched.h>
#endif

namespace engine::detail {

void YieldToOtherThreads() noexcept {
#ifdef __linux__
  // For the calling thread only (0); a failure leaves it as it was, which is merely slower.
  const sched_param none{};
  (void)::sched_setscheduler(0, SCHED_IDLE, &none);
#endif
}

}  // namespace engine::detail
