/*
 * Sets SO_SNDTIMEO in whole seconds; 0 seconds means sends never time out.
 */
#include "os/socket_send_timeout.h"

#include <sys/socket.h>
#include <sys/time.h>

namespace os {

bool socket_set_send_timeout(Socket socket, int seconds) {
  timeval limit{seconds, 0};
  return ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit) == 0;
}

}  // namespace os
