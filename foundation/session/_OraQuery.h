#pragma once
// The program's query: the data-access layer's query that knows the grid showing it, so that the
// grid's per-user column layout can follow the query's opening and closing.
//
// It lives in the global namespace under the layer's name, so that code of the program declares
// `TOraQuery` and gets this class. The grids (foundation/forms/_class.h) reach the query's events
// through QueryGridHooks, which they fill when the first form or grid is made. Until then the query
// runs as the layer's query does.

#include "platform/db/OraQuery.h"

#include <QObject>
#include <QPointer>

#include <functional>

class TDBGrid;  // the program's data grid (built with the forms)

class TOraQuery : public ora::TOraQuery {
public:
    explicit TOraQuery(ora::TOraSession* session = nullptr);
    ~TOraQuery() override;

    // The grid that shows this query; none once that grid is destroyed. The query does not own it.
    TDBGrid* ParentDBGrid() const { return parentGuard_ ? parentDBGrid_ : nullptr; }
    // Set by the grid when it draws or updates. Guard is the grid itself as a QObject: the query
    // forgets a grid that is destroyed.
    void SetParentDBGrid(TDBGrid* grid, QObject* guard);

    // Installed as BeforeOpen and BeforeClose by the constructor.
    void MyBeforeOpen(ora::TOraQuery& dataSet);
    void MyBeforeClose(ora::TOraQuery& dataSet);

private:
    TDBGrid* parentDBGrid_ = nullptr;
    QPointer<QObject> parentGuard_;
};

// What the grids do when the query that they show opens or closes. BeforeOpen marks the grid's data
// as freshly opened so that its layout is applied again; BeforeClose loads or stores the grid's
// layout. Either may be empty.
struct TQueryGridHooks {
    std::function<void(TDBGrid&)> BeforeOpen;
    std::function<void(TDBGrid&)> BeforeClose;
};
TQueryGridHooks& QueryGridHooks();
