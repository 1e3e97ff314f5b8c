/*
 * Links a query's opening and closing to the grid that shows it. The installed handlers look up
 * grid and hook at the moment of the event, so either may be set later.
 */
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

void TOraQuery::SetParentDBGrid(TDBGrid* grid, QObject* guard)
{
    // Without a guard the grid's destruction would go unnoticed, so the pointer is not kept at
    // all.
    parentDBGrid_ = guard ? grid : nullptr;
    parentGuard_ = guard;
}

void TOraQuery::MyBeforeOpen(ora::TOraQuery&)
{
    if (TDBGrid* grid = ParentDBGrid(); grid && QueryGridHooks().BeforeOpen)
        QueryGridHooks().BeforeOpen(*grid);
}

void TOraQuery::MyBeforeClose(ora::TOraQuery&)
{
    if (TDBGrid* grid = ParentDBGrid(); grid && QueryGridHooks().BeforeClose)
        QueryGridHooks().BeforeClose(*grid);
}
