// Every command of the program once: its id, menu text (with the accelerator after a tab),
// tool-tip, place in the menus, enable and check rules and handler. The menus, the tool bar and
// the tests are built from this one table.
#pragma once

#include <QKeySequence>
#include <QString>
#include <vector>

namespace kv {

class CMainFrame;

enum class MenuGroup { None, File, Edit, View, Help };

struct CommandSpec {
    int Id = 0;
    const char* Text = "";     // menu text; "\t" then the accelerator when it has one
    const char* ToolTip = "";  // tool-bar tool-tip ("" when not on the tool bar)
    MenuGroup Menu = MenuGroup::None;
    const char* Submenu = nullptr;  // the cascading item it sits in, if any
    bool SeparatorBefore = false;
    bool (*Enabled)(const CMainFrame&) = nullptr;  // null: always enabled
    bool (*Checked)(const CMainFrame&) = nullptr;  // null: not a ticked item
    void (*Handler)(CMainFrame&) = nullptr;
};

const std::vector<CommandSpec>& CommandTable();
const CommandSpec* FindCommand(int id);

// The menu text without its accelerator, and the accelerator.
QString MenuTextOf(const CommandSpec& spec);
QKeySequence ShortcutOf(const CommandSpec& spec);

}  // namespace kv
