#pragma once

#include "app/storage/SqlDatabase.h"

namespace stelvane::test {

// Every insert into the session table through `database` fails as on a full disk ("disk is
// full") until acceptSaves; the trigger lives on that connection only.
inline bool refuseSaves(SqlDatabase& database)
{
    return database
        .execute("CREATE TEMP TRIGGER refuse BEFORE INSERT ON ZPOSTURESESSION "
                 "BEGIN SELECT RAISE(ABORT, 'disk is full'); END")
        .has_value();
}

inline bool acceptSaves(SqlDatabase& database)
{
    return database.execute("DROP TRIGGER refuse").has_value();
}

} // namespace stelvane::test
