// A GET repeated until the server gives the expected status (for ~5 s at
// most), for servers that take a new configuration on in the background;
// the last answer is returned either way.
#pragma once
#include <string>

#include "tests/support/http_client.h"

HttpResponse http_get_until(int port, const std::string& path, int expected_status);
