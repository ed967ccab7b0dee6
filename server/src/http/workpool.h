// A few worker threads for one kind of heavy work (decoding and encoding
// images), with a bound on what may wait for them: past it, the request is
// answered at once with 503 and Retry-After, instead of piling up memory and
// delay behind work nobody will wait for.
#pragma once

#include "http/http.h"

#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <memory>
#include <optional>
#include <type_traits>

namespace zelka::server {

class WorkPool {
  public:
    // threads run at once; waiting more may queue behind them.
    WorkPool(int threads, int waiting);
    ~WorkPool();

    // The work's future, or nothing when threads + waiting jobs are already
    // in hand. Called on the event loop's thread.
    template <typename Work> auto tryRun(Work work) -> std::optional<QFuture<std::invoke_result_t<Work &>>> {
        if (m_inHand->load() >= m_capacity)
            return std::nullopt;
        m_inHand->fetch_add(1);
        return QtConcurrent::run(&m_pool, [work = std::move(work), inHand = m_inHand]() mutable {
            struct Release {
                std::shared_ptr<std::atomic_int> counter;
                ~Release() { counter->fetch_sub(1); }
            } release{inHand};
            return work();
        });
    }

    int inHand() const { return m_inHand->load(); }

    // 503 SERVER_BUSY with Retry-After.
    static HttpResponse busy();

  private:
    QThreadPool m_pool;
    std::shared_ptr<std::atomic_int> m_inHand = std::make_shared<std::atomic_int>(0);
    int m_capacity;
};

} // namespace zelka::server
