// The page's own source files, built into the program: the HTML template, the style sheet and
// the script (src/view/viewer.html, viewer.css, and viewer_*.js joined). Their bytes are
// generated into a C++ source at build time.
#pragma once

#include <string_view>

/// The HTML template with its places for the title, style, board data and script.
extern const std::string_view view_asset_template;
/// The style sheet.
extern const std::string_view view_asset_style;
/// The script that draws the board.
extern const std::string_view view_asset_script;
