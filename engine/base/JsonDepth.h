// How deep JSON text nests, counted on the text before it is parsed, so that no deep tree is ever
// built from outside input (copying or printing one recurses once per level).
#pragma once

#include <string_view>

namespace Tilora::Engine {

// The deepest nesting of arrays and objects in `text` (brackets inside strings do not count).
int JsonNestingDepth(std::string_view text);

}  // namespace Tilora::Engine
