// Items handed from one thread to another, in order, with at most a few of them waiting.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

namespace kostmo {

// The giver waits for room, the taker for an item. The giver closes when nothing more comes; the
// taker stops when it wants no more, which lets a waiting giver go.
template <typename T>
class Handoff {
public:
    explicit Handoff(std::size_t limit) : m_limit(limit) {}

    // Waits for room; false (and the item dropped) once the taker has stopped.
    bool put(T item)
    {
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [&] { return m_items.size() < m_limit || m_stopped; });
            if (m_stopped)
                return false;
            m_items.push_back(std::move(item));
        }
        m_changed.notify_all();
        return true;
    }

    // Nothing more comes: take() gives nothing once the waiting items are taken.
    void close()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_closed = true;
        }
        m_changed.notify_all();
    }

    // Waits for the next item; nothing once closed and empty, or stopped.
    std::optional<T> take()
    {
        std::optional<T> item;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [&] { return !m_items.empty() || m_closed || m_stopped; });
            if (m_stopped || m_items.empty())
                return std::nullopt;
            item.emplace(std::move(m_items.front()));
            m_items.pop_front();
        }
        m_changed.notify_all();
        return item;
    }

    // The items waiting now, without waiting for more.
    std::deque<T> takeAll()
    {
        std::deque<T> items;
        {
            const std::lock_guard lock(m_mutex);
            items.swap(m_items);
        }
        m_changed.notify_all();
        return items;
    }

    // The taker wants no more.
    void stop()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopped = true;
        }
        m_changed.notify_all();
    }

private:
    const std::size_t m_limit;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<T> m_items;
    bool m_closed = false;
    bool m_stopped = false;
};

} // namespace kostmo
