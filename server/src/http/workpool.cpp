/*
 * Sets the pool's thread count and capacity, waits for its jobs on destruction and builds the 503
 * reply.
 */
#include "http/workpool.h"

namespace zelka::server {

// Out-of-range arguments are raised: (0, -3) gives one thread and a capacity of 1.
WorkPool::WorkPool(int threads, int waiting) : m_capacity(qMax(1, threads) + qMax(0, waiting)) {
    m_pool.setMaxThreadCount(qMax(1, threads));
}

WorkPool::~WorkPool() {
    m_pool.waitForDone();
}

HttpResponse WorkPool::busy() {
    HttpResponse r =
        errorResponse(503, QStringLiteral("SERVER_BUSY"),
                      QStringLiteral("Serveur occupé par d'autres images, réessayez dans un instant"));
    r.addHeader("Retry-After", "2");
    return r;
}

} // namespace zelka::server
