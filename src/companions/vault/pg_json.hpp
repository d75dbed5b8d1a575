#pragma once

#include <string>
#include <string_view>

namespace noctiva::companions::vault::pg {

// Appends `text` as a JSON string: many records go to the server as one JSON parameter, which
// costs one round trip where a statement per record would cost one each.
void appendJsonString(std::string& out, std::string_view text);

}  // namespace noctiva::companions::vault::pg
