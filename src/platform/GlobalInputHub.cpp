/*
 * Keeps the list of handlers for global pointer events and hands each event to those whose mask
 * includes it. Tokens, not positions, name the registrations, so an entry stays findable while
 * others come and go.
 */
#include "GlobalInputHub.h"

#include <algorithm>

int GlobalInputHub::add(QObject *owner, Events events, Handler handler)
{
    const int token = m_nextToken++;
    m_registrations.push_back({token, owner, events, std::move(handler)});
    // Without an owner the registration stays until remove() is called with its token.
    if (owner) {
        connect(owner, &QObject::destroyed, this, [this, token] { remove(token); });
    }
    return token;
}

void GlobalInputHub::remove(int token)
{
    std::erase_if(m_registrations, [token](const Registration &r) { return r.token == token; });
}

void GlobalInputHub::deliver(Event event, const QPointF &globalPos)
{
    // A handler may add or remove registrations, so walk the tokens of this
    // moment and look each one up again.
    std::vector<int> tokens;
    tokens.reserve(m_registrations.size());
    for (const Registration &r : m_registrations) {
        if (r.events.testFlag(event))
            tokens.push_back(r.token);
    }
    for (int token : tokens) {
        auto it = std::find_if(m_registrations.begin(), m_registrations.end(),
                               [token](const Registration &r) { return r.token == token; });
        if (it == m_registrations.end())
            continue;
        // Calls a copy: a handler that removes its own registration would otherwise destroy the
        // function object while it runs.
        Handler handler = it->handler;
        handler(event, globalPos);
    }
}
