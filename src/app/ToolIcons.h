// The tool bar's pictures and the program's icon, drawn as simple line art so that they stay
// sharp at every screen scale.
#pragma once

#include <QIcon>

namespace kv {

// The picture of a tool-bar command (an empty icon for other ids).
QIcon ToolIcon(int commandId);
// The program's icon (the same picture as resources/kelvorate.svg).
QIcon ApplicationIcon();

}  // namespace kv
