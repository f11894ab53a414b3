// The messages of the run log, as format strings; the first "%s" is
// always the time of the line.
#pragma once

constexpr char16_t kLogNoSteamRoot[] =
    u"%s\t未找到steam平台目录,程序终止!\r\n";
constexpr char16_t kLogNotSteamGame[] =
    u"%s\t非Steam平台游戏,不作处理! 游戏目录:%s\n";
constexpr char16_t kLogListedGame[] =
    u"%s\t游戏ID:%s,目录:%s 添加到下载库目录, 不作影射\n";
constexpr char16_t kLogLinkFailed[] = u"%s\t影射目录失败 %s=>%s\n";
constexpr char16_t kLogMapped[] = u"%s\t游戏目录:%s=>%s acf文件: %s\n";
constexpr char16_t kLogFixedPathFailed[] = u"%s\t影射Steam目录失败! %s\n";
// A library file that was to be rewritten was not (a full disk, a write
// error, a run that could not make it whole): its full path; the old file
// stays as it was.
constexpr char16_t kLogLibraryFileKept[] =
    u"%s\t库配置文件未能重写,原文件保留不变: %s\n";
