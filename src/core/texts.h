// The system's own texts, byte for byte as the user sees them or the settings file stores them (UTF-8 here; GBK
// only where they leave the program).
#pragma once

namespace tavro::texts {

// The settings file: one section, sixteen keys written by Save.
inline constexpr char kSettingsFileName[] = "config.ini";
inline constexpr char kSection[] = "config";
inline constexpr char kKeyYear[] = "years";
inline constexpr char kKeyMonth[] = "month";
inline constexpr char kKeyDay[] = "day";
inline constexpr char kKeyHour[] = "hour";
inline constexpr char kKeyMinute[] = "min";
inline constexpr char kKeyPath[] = "path";
inline constexpr char kKeyMinimiseToTray[] = "zxh";
inline constexpr char kKeySyncTime[] = "tongbu";
inline constexpr char kKeyReminder[] = "Tishi";
inline constexpr char kKeyAutostart[] = "run";
inline constexpr char kKeyShutdown[] = "Guanji";
inline constexpr char kKeyRestart[] = "reboot";
inline constexpr char kKeyLogOff[] = "Zhuxiao";
inline constexpr char kKeyStandby[] = "Daiji";
inline constexpr char kKeyDisplayOff[] = "Xianshiqi";
inline constexpr char kKeyMonitorOff[] = "Js";

// Two hosts the user may name by hand in the same section; Save never writes them. The time host may carry a port
// ("host:port"). Where the file names none: DefaultHosts (core/ports.h).
inline constexpr char kKeyTimeHost[] = "timehost";
inline constexpr char kTimePagePath[] = "/stime.asp";
inline constexpr char kKeyEchoHost[] = "pinghost";

// Message titles.
inline constexpr char kTitleHint[] = "提示";
inline constexpr char kTitleNetTime[] = "网络校时：";
inline constexpr char kTitleSyncDone[] = "同步时间结束";

inline constexpr char kSaved[] = "您的设置已经生效,最小化到托盘!";
inline constexpr char kAdvancedNotice[] =
    "自定义提示时间,提示类型,提示方式,更多功能,将下一版本开发.\r\n本版本系统默认提前2分钟提示信息！\r\n"
    "感谢您的支持,蓝杉网络科技";

// Network time synchronisation.
inline constexpr char kSyncInProgress[] = "取网络时间进行中...";
inline constexpr char kSyncNetworkTimeIs[] = "现在的网络时间是：";
inline constexpr char kSyncBeijingTime[] = "现北京时间：";
inline constexpr char kSyncFetchFailedMessage[] = "取网络时间失败！链接网络不成功！";
inline constexpr char kSyncFetchFailedCaption[] = "取网络时间失败！";
inline constexpr char kSyncSetClockFailed[] = "设置系统时间失败！";

// To-do task and reminder.
inline constexpr char kKillPrompt[] = "[输入定时结束的进程名]";
inline constexpr char kBalloonTitle[] = "计算机信息";
inline constexpr char kBalloonActionTime[] = "\r\n关机时间：";

}  // namespace tavro::texts
