/*
 * Each tag ends in a blank because errorReportText appends "at line " and the step number straight
 * after it. Each command passes its tag to its Procedure, so a failure names the procedure that
 * raised it.
 */
#pragma once

// The location tags that name each protected procedure in the error report box.
namespace ErrorTags {

// Used by the window's start-up; the others go with the commands they are named after.
inline constexpr char kFormLoad[] = "in Kelvaro2021/08/31.Form1.Form_Load ";
inline constexpr char kAddFiles[] = "in Kelvaro2021/08/31.Form1.PushButton1_Click ";
inline constexpr char kStartJoining[] = "in Kelvaro2021/08/31.Form1.PushButton2_Click ";
inline constexpr char kMoveUp[] = "in Kelvaro2021/08/31.Form1.PushButton3_Click ";
inline constexpr char kAddAll[] = "in Kelvaro2021/08/31.Form1.PushButton4_Click ";
inline constexpr char kMoveDown[] = "in Kelvaro2021/08/31.Form1.PushButton5_Click ";
inline constexpr char kClearList[] = "in Kelvaro2021/08/31.Form1.PushButton6_Click ";
inline constexpr char kLoadSamples[] = "in Kelvaro2021/08/31.Form1.PushButton7_Click ";
inline constexpr char kHelp[] = "in Kelvaro2021/08/31.Form1.PushButton8_Click ";
inline constexpr char kPickOutputFolder[] = "in Kelvaro2021/08/31.Form1.PushButton9_Click ";
inline constexpr char kFolderWalk[] = "in Dornwick2021/08/31.AddFolder.GetSubDirectories2016 ";
inline constexpr char kJoinImages[] = "in Kelvaro2021/08/31.modJoinImages.JoinImages ";

}  // namespace ErrorTags
