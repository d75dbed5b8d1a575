// `vault hidden` as the player starts it: the real program over an SQLite library, found by its
// port, answering a quick search through the shared area.
#if __has_include("companions/vault/search_server.hpp")
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "companions/port_test_support.hpp"
#include "companions/ports/messages.hpp"
#include "companions/ports/port.hpp"
#include "companions/ports/port_folder.hpp"
#include "companions/ports/shared_area.hpp"
#include "companions/store_cases.hpp"
#include "companions/vault/sqlite_store.hpp"
#include "playlists/m3u_record.hpp"
#include "support/fixtures.hpp"
#include "support/running_program.hpp"

namespace noctiva::companions::vault {
namespace {

TEST(VaultHidden, AnswersThePlayersQuickSearchFromTheLibrary) {
#ifndef NOCTIVA_VAULT_PROGRAM
    GTEST_SKIP() << "the vault program is built with the player's window layer";
#else
    test::TempDir dir;
    const std::string db = dir.file("Vault.dfs");
    {
        SqliteStore store(db);
        store.upsert(test::store_cases::library());
    }
    const test::PrivateRuntime runtime;
    ASSERT_TRUE(runtime.created());
    // The process id in the name keeps concurrent runs from sharing one area; the area is unlinked
    // at the end.
    const std::string areaName = "/noctiva-vaulthidden-" + std::to_string(::getpid());
    const test::ScopedEnv area("NOCTIVA_SHARED_AREA", areaName);
    {
        const ports::PortFolder folder = ports::PortFolder::forUser();
        std::vector<std::int64_t> answered;
        // The player side records the wParam of each MSG_SEARCH it receives; the test expects one
        // reply carrying the result count.
        ports::Port player(folder, "TForm1", "Noctiva", [&](const ports::Message& m) {
            if (m.msg == ports::MSG_SEARCH) {
                answered.push_back(m.wParam);
            }
            return 0;
        });
        ports::SharedArea shared(areaName);

        test::RunningProgram vault(
            {NOCTIVA_VAULT_PROGRAM, "hidden", std::to_string(player.handle()), db}, STDERR_FILENO);
        ASSERT_TRUE(vault.started());
        // The server is found by its class name and a caption ending in the player's handle, so it
        // belongs to this player.
        const std::string caption = "DatabaseWindow" + std::to_string(player.handle());
        const std::optional<ports::Handle> server =
            test::waitForPort(folder, "TVault_main_window", caption);
        ASSERT_TRUE(server.has_value()) << "the database's port did not appear";

        shared.writeQuery("КИНО");
        // The query is written into the shared area before the message; the send returns 2, the
        // number of matching records.
        EXPECT_EQ(player.send(*server, {ports::MSG_SEARCH, 1, 0}), std::optional<std::int32_t>(2));
        EXPECT_EQ(answered, std::vector<std::int64_t>{2});
        // Results are read from the shared area for the count the server reported, in library
        // order.
        const auto results = shared.readResults(2);
        ASSERT_EQ(results.records.size(), 2u);
        EXPECT_EQ(playlists::fieldText(results.records[0].Path), "/lib/ru/kino1.mp3");
        EXPECT_EQ(playlists::fieldText(results.records[1].Path), "/lib/ru/kino2.ogg");
        EXPECT_EQ(results.records[1].DurationMs, 401'500);

        // MSG_DISCONNECT makes the program end; finish must then see exit code 0.
        player.send(*server, {ports::MSG_DISCONNECT, 0, 0});
        EXPECT_EQ(vault.finish(), 0);
    }
    ::shm_unlink(areaName.c_str());
#endif
}

}  // namespace
}  // namespace noctiva::companions::vault
#endif
