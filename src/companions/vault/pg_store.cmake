# The library on a shared PostgreSQL server (libpq), for stations whose studios share one
# library; `vault migrate` copies a library file into it. The sources (pg_*.cpp,
# library_migration.cpp, migrate_command.cpp) are among the folder's own.
pkg_check_modules(LIBPQ REQUIRED IMPORTED_TARGET libpq)
target_link_libraries(noctiva_vault PRIVATE PkgConfig::LIBPQ)
