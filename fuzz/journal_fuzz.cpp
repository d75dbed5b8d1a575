// The recovery journal's reader on arbitrary bytes: what it accepts is written back to the same
// text, and what it refuses says why.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "automation/recovery_journal.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    noctiva::automation::RecoveryJournal journal;
    std::string why;
    if (noctiva::automation::ParseRecoveryJournal(text, journal, why)) {
        noctiva::automation::RecoveryJournal again;
        if (!noctiva::automation::ParseRecoveryJournal(
                noctiva::automation::RecoveryJournalText(journal), again, why) ||
            !(again == journal)) {
            std::abort();
        }
    } else if (why.empty()) {
        std::abort();
    }
    return 0;
}
