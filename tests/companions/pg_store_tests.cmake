# The PostgreSQL store's tests run beside a private server that scripts/with-postgres.sh starts
# and stops, so they are a program of their own rather than part of test_companions.
file(GLOB pgstore_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/pg_*.cpp)
add_executable(test_pgstore ${pgstore_tests})
target_link_libraries(test_pgstore PRIVATE ${NOCTIVA_CORE_LIBS} noctiva_test_support
                      GTest::gtest_main)
add_test(NAME pgstore COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/with-postgres.sh
         $<TARGET_FILE:test_pgstore>)
set_tests_properties(pgstore PROPERTIES ENVIRONMENT "NOCTIVA_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp")
