# The library on a shared PostgreSQL server (libpq), for stations whose studios share one
# library; `vault migrate` copies a library file into it.
pkg_check_modules(LIBPQ REQUIRED IMPORTED_TARGET libpq)
target_sources(noctiva_vault PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/pg_connection.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pg_schema.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pg_store.cpp
    ${CMAKE_CURRENT_LIST_DIR}/library_migration.cpp
    ${CMAKE_CURRENT_LIST_DIR}/migrate_command.cpp)
target_link_libraries(noctiva_vault PRIVATE PkgConfig::LIBPQ)
