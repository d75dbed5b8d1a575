#pragma once

// A database of its own for each test, on the server scripts/with-postgres.sh started.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <string>

#include "companions/vault/pg_connection.hpp"

namespace noctiva::companions::vault::testing {

class PgDatabase {
  public:
    // Makes an empty database named after the running test; fails the test without a server.
    void create() {
        const char* server = std::getenv("NOCTIVA_PG_URI");
        ASSERT_NE(server, nullptr) << "run this test under scripts/with-postgres.sh";
        const std::string maintenance = server;
        name_ = "t_";
        for (const char c :
             std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())) {
            if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
                name_.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
            }
        }
        name_ = name_.substr(0, 60);
        pg::Connection admin(pg::parseTarget(maintenance));
        admin.exec(("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)").c_str());
        admin.exec(("CREATE DATABASE " + name_).c_str());
        const std::size_t slash = maintenance.rfind('/');
        uri_ = maintenance.substr(0, slash + 1) + name_;
    }
    [[nodiscard]] const std::string& uri() const { return uri_; }
    [[nodiscard]] const std::string& name() const { return name_; }

  private:
    std::string name_;
    std::string uri_;
};

}  // namespace noctiva::companions::vault::testing
