#pragma once
// Keys by name, as scripts and tests write them: "Down", "PgDn", "F6", "Alt+M", "Ctrl+Home",
// "Shift+Tab", "Shift+Del", "Enter", "Esc", "Space", a single character ("a", "=", "é").
#include <optional>
#include <string_view>

#include "forms/keys.hpp"

namespace forms::script {

std::optional<KeyEvent> parse_key_name(std::string_view name);

}  // namespace forms::script
