#include "foundation/session/_OraQuery.h"

TQueryGridHooks& QueryGridHooks()
{
    static TQueryGridHooks hooks;
    return hooks;
}

TOraQuery::TOraQuery(ora::TOraSession* session) : ora::TOraQuery(session)
{
    BeforeClose = [this](ora::TOraQuery& q) { MyBeforeClose(q); };
    BeforeOpen = [this](ora::TOraQuery& q) { MyBeforeOpen(q); };
}

TOraQuery::~TOraQuery()
{
    // The handlers point at this object; nothing may reach them once it is going.
    BeforeClose = nullptr;
    BeforeOpen = nullptr;
}

void TOraQuery::MyBeforeOpen(ora::TOraQuery&)
{
    if (ParentDBGrid && QueryGridHooks().BeforeOpen)
        QueryGridHooks().BeforeOpen(*ParentDBGrid);
}

void TOraQuery::MyBeforeClose(ora::TOraQuery&)
{
    if (ParentDBGrid && QueryGridHooks().BeforeClose)
        QueryGridHooks().BeforeClose(*ParentDBGrid);
}
