/*
 * Looks repeatedly at a database server reached over a socket, on a thread of its own, and calls
 * `answered` once: the first time it answers after a look that failed, or after the failure given
 * at construction. The destructor sets the flag and the event, which ends a look in progress or a
 * pause, then joins the thread.
 */
#include "databaseanswerwatch.h"

#include "sqldialect.h"

#include <utility>

DatabaseAnswerWatch::DatabaseAnswerWatch(const DbParameters& parameters, const QString& serverName,
                                         bool unansweredBefore, std::function<void()> answered)
    : m_parameters(parameters), m_serverName(serverName), m_unansweredBefore(unansweredBefore),
      m_answered(std::move(answered))
{
    // m_thread is declared last, so every member that Run reads is built before the thread starts.
    if (Watches(m_parameters))
        m_thread = std::thread([this] { Run(); });
}

DatabaseAnswerWatch::~DatabaseAnswerWatch()
{
    m_stopping = true;
    m_stop.Set();
    if (m_thread.joinable())
        m_thread.join();
}

bool DatabaseAnswerWatch::Watches(const DbParameters& parameters)
{
    const std::unique_ptr<SqlDialect> dialect = SqlDialect::For(parameters.backend);
    return dialect && dialect->AnswersOverSocket();
}

void DatabaseAnswerWatch::Run()
{
    const std::unique_ptr<SqlDialect> dialect = SqlDialect::For(m_parameters.backend);
    bool silent = m_unansweredBefore;  // a try that failed came first: an answer now is the server's return
    while (!m_stopping) {
        const auto lookEnd = std::chrono::steady_clock::now() + kLook;
        QString why;
        const bool answers = dialect->ServerAnswers(
            m_parameters, m_serverName, false,
            [&] { return !m_stopping && std::chrono::steady_clock::now() < lookEnd; }, why);
        // A stop during a look ends the watch without a call, even if the server answered.
        if (m_stopping)
            return;
        if (answers && silent) {
            if (m_answered)
                m_answered();
            return;
        }
        // Once any look has failed, this stays true; a server that answers every look is looked at
        // again after each pause.
        silent = silent || !answers;
        // Wait returns true when the destructor sets the event.
        if (m_stop.Wait(kPause))
            return;
    }
}
