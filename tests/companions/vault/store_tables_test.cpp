// The shared store tables run against each store kept in a library file: the SQLite store as it
// is, and with the in-memory search index answering its searches.
#include <gtest/gtest.h>

#include <string>
#include <type_traits>

#include "companions/store_cases.hpp"
#include "companions/vault/sqlite_store.hpp"
#include "indexed_store.hpp"
#include "support/fixtures.hpp"

namespace noctiva::companions::vault {
namespace {

template <typename StoreType>
class StoreTables : public ::testing::Test {
  protected:
    test::TempDir dir;
    StoreType store{dir.file("Vault.dfs")};
};

using FileStores = ::testing::Types<SqliteStore, IndexedStore>;

struct StoreName {
    template <typename StoreType>
    static std::string GetName(int) {
        return std::is_same_v<StoreType, SqliteStore> ? "Sqlite" : "Indexed";
    }
};

TYPED_TEST_SUITE(StoreTables, FileStores, StoreName);

TYPED_TEST(StoreTables, SearchCases) {
    test::checkStoreSearchCases(this->store);
}

TYPED_TEST(StoreTables, TypedQueries) {
    test::checkStoreTypedQueries(this->store);
}

TYPED_TEST(StoreTables, RecordCases) {
    test::checkStoreRecordCases(this->store);
}

TYPED_TEST(StoreTables, ResultCap) {
    test::checkStoreResultCap(this->store);
}

}  // namespace
}  // namespace noctiva::companions::vault
