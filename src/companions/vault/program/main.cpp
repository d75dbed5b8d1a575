// vault: the station's music library. Without arguments it opens the operator's window; with a
// command it scans, searches or serves the player's quick search without one.
#include <QApplication>
#include <cstdio>
#include <string>
#include <vector>

#include "base/data_folder.hpp"
#include "companions/vault/program/vault_window.hpp"
#include "companions/vault/vault_cli.hpp"

int main(int argc, char** argv) {
    using namespace noctiva::companions::vault;
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (isCommandLine(args)) {
        return runCommandLine(args, stdout, stderr);
    }
    QApplication app(argc, argv);
    noctiva::base::ensureDataFolder(noctiva::base::defaultDataFolder());
    VaultWindow window(defaultLibraryFile());
    window.show();
    return QApplication::exec();
}
