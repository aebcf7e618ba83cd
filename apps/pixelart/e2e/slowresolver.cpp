// Preloaded into the program by the end-to-end test: a resolver whose name
// server does not answer. Every host look-up waits E2E_RESOLVER_WAIT_MS
// (5000 by default), then fails as a time-out does.

#include <netdb.h>

#include <chrono>
#include <cstdlib>
#include <thread>

extern "C" __attribute__((visibility("default"))) int getaddrinfo(const char*, const char*,
                                                                  const addrinfo*,
                                                                  addrinfo** result) {
    const char* wait = std::getenv("E2E_RESOLVER_WAIT_MS");
    std::this_thread::sleep_for(std::chrono::milliseconds(wait ? std::atoi(wait) : 5000));
    if (result) *result = nullptr;
    return EAI_AGAIN;
}
