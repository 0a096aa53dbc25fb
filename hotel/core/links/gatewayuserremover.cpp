#include "gatewayuserremover.h"

#include "internetgateway.h"

namespace lodgix {

GatewayUserRemover& GatewayUserRemover::Instance()
{
    static GatewayUserRemover remover;
    return remover;
}

GatewayUserRemover::~GatewayUserRemover()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        if (m_current)
            m_current->Cancel();
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void GatewayUserRemover::RemoveLater(const GatewayLink& link, const QString& code)
{
    {
        std::lock_guard lock(m_mutex);
        m_queue.emplace_back(link, code);
        if (!m_thread.joinable())
            m_thread = std::thread([this] { Run(); });
    }
    m_wake.notify_all();
}

void GatewayUserRemover::Run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
        // At the program's end the deletions not yet begun are dropped with the one cancelled.
        if (m_stopping)
            return;
        const auto [link, code] = m_queue.front();
        m_queue.pop_front();
        CInternetGateway gateway(link);
        m_current = &gateway;
        lock.unlock();
        gateway.DeleteUser(code);
        lock.lock();
        m_current = nullptr;
    }
}

}  // namespace lodgix
