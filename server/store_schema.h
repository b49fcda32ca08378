// The player store's schema, as numbered migrations that both engines run
// in the same order. A store records the versions it has in schema_version;
// at start-up a server applies the ones missing, each in one transaction.
#pragma once

#include <string>
#include <vector>

#include "server/sql_driver.h"

namespace vorlan::server {

// The newest schema version this server knows.
int LatestSchemaVersion();
// Every version this server knows, in the order they run.
std::vector<int> SchemaVersions();

// Runs every known migration the store has not run yet; false with `error` set when
// a migration fails or the store is newer than this server.
bool MigrateSchema(SqlDriver& db, std::string* error);

}  // namespace vorlan::server
