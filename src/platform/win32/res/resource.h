// Resource identifiers shared by the resource script and the program.
#pragma once

#define IDI_ICON_A 101  // the program's own icon: program file and window
#define IDI_ICON_B 102  // tray icon, TimeIcon
#define IDI_ICON_C 103  // ActionIcon
#define IDI_ICON_D 104  // TaskIcon
