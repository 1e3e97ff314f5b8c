#pragma once
// The program's query: the data-access layer's query that knows the grid showing it, so that the
// grid's per-user column layout can follow the query's opening and closing.
//
// It lives in the global namespace under the layer's name, so that code of the program declares
// `TOraQuery` and gets this class. The grids themselves belong to the forms; they reach the query's
// events through QueryGridHooks, which they fill when they are built. Until then (and in the worker,
// which shows no grid) the query runs as the layer's query does.

#include "platform/db/OraQuery.h"

#include <functional>

class TDBGrid;  // the program's data grid (built with the forms)

class TOraQuery : public ora::TOraQuery {
public:
    explicit TOraQuery(ora::TOraSession* session = nullptr);
    ~TOraQuery() override;

    // The grid that shows this query. The grid sets it when it draws or updates and must clear it
    // before it is destroyed; the query does not own it.
    TDBGrid* ParentDBGrid = nullptr;

    // Installed as BeforeOpen and BeforeClose by the constructor.
    void MyBeforeOpen(ora::TOraQuery& dataSet);
    void MyBeforeClose(ora::TOraQuery& dataSet);
};

// What the grids do when the query that they show opens or closes. BeforeOpen marks the grid's data
// as freshly opened so that its layout is applied again; BeforeClose loads or stores the grid's
// layout. Either may be empty.
struct TQueryGridHooks {
    std::function<void(TDBGrid&)> BeforeOpen;
    std::function<void(TDBGrid&)> BeforeClose;
};
TQueryGridHooks& QueryGridHooks();
