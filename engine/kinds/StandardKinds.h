#pragma once
// The check kinds of the check sets, each registered under its letter in one table for
// EvaluateCheckSet: "A" year points, "B" credits, "J" credits in a foreign language, "L", "M", "N",
// "P" subjects and groups, "R" a completed year, "V" and "W" large groups, "X" and "Y" notes.

#include "engine/checks/CheckSet.h"

namespace ora {
class TOraSession;
}

namespace lumo::engine {

class GroupEngine;

// The table of every kind over the study database and the group evaluation. The routines keep the
// session and the group engine: the table must not outlive them. The large-group kind "W" takes the
// rules of its letter and, like "V", dates the check set while it is fulfilled.
KindTable StandardKinds(ora::TOraSession& session, GroupEngine& groups);

}  // namespace lumo::engine
