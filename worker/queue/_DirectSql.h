#pragma once
// The statements run on the session as it stands moved down to foundation/session/_DirectSql.h,
// where the engine reaches them too. This header only forwards for the files that still include it
// here; new code includes the foundation header.

#include "foundation/session/_DirectSql.h"
