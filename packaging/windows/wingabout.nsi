; The Windows installer of Wingabout: per user, no administrator rights.
; Built by the win32 build's `wingabout_installer` target, which passes:
;   VERSION   the project version (1.2.3)     EXE      the stripped Wingabout.exe
;   LICENSE   LICENSE.txt (CRLF)              ICON     resources/wingabout.ico
;   HOMEPAGE  the home page                   OUTFILE  the installer to write
;   TARGET    (optional) amd64-unicode for the 64-bit check build; else 32-bit
!ifdef TARGET
Target ${TARGET}
!else
Unicode true
!endif
SetCompressor /SOLID lzma
; The files' times are not stored: the same files give the same installer
; wherever and whenever it is built (installed files get the install's time).
SetDateSave off
RequestExecutionLevel user

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "WinMessages.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Wingabout"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define SETTINGS_KEY "Software\Wingabout"
; The Task Manager's start-up switches, one beside each Run value.
!define STARTUP_APPROVED_KEY "Software\Microsoft\Windows\CurrentVersion\Explorer\StartupApproved\Run"
!define PUBLISHER "The Wingabout developers"
!define CLOSE_ALL_LINK "$SMPROGRAMS\Wingabout - Close all flies.lnk"

Name "Wingabout"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Wingabout"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails nevershow
ShowUninstDetails nevershow

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "Wingabout"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "Wingabout ${VERSION} setup"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "LegalCopyright" "Copyright (c) 2026 ${PUBLISHER}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\Wingabout.exe"
!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE InstallInWingaboutFolder
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; The program goes into a folder of its own, named Wingabout, wherever the
; user points: a folder typed on the directory page (or given with /D) gets
; \Wingabout added unless it ends so already, so that the uninstaller's
; folder never holds anything else of the user's.
Function InstallInWingaboutFolder
  Push $R0
  ${Do}
    StrCpy $R0 "$INSTDIR" 1 -1
    ${If} $R0 != "\"
    ${AndIf} $R0 != "/"
      ${Break}
    ${EndIf}
    StrCpy $INSTDIR "$INSTDIR" -1
  ${Loop}
  ${GetFileName} "$INSTDIR" $R0
  ${If} $R0 != "Wingabout"
    StrCpy $INSTDIR "$INSTDIR\Wingabout"
  ${EndIf}
  Pop $R0
FunctionEnd

; Closes the flies of the installed copy (their process runs
; $INSTDIR\Wingabout.exe) as a log-off does: each saves its settings and
; exits, without a box. Other programs' windows, and flies of other copies,
; get no message. The program being installed does it, from the plug-ins
; folder: an older installed program would not know --close-copy.
; Each fly has a few seconds to answer; one that does not is left running.
Function CloseFlies
  InitPluginsDir
  File "/oname=$PLUGINSDIR\Wingabout.exe" "${EXE}"
  ExecWait '"$PLUGINSDIR\Wingabout.exe" --close-copy "$INSTDIR\Wingabout.exe"'
  Delete "$PLUGINSDIR\Wingabout.exe"
FunctionEnd

; The same for the uninstaller, with the installed program (of the same
; version as the uninstaller).
Function un.CloseFlies
  ${If} ${FileExists} "$INSTDIR\Wingabout.exe"
    ExecWait '"$INSTDIR\Wingabout.exe" --close-copy "$INSTDIR\Wingabout.exe"'
  ${EndIf}
FunctionEnd

!macro DEFINE_DELETE_WITH_RETRY un
; Deletes a file that a fly which has just closed its window may still hold
; open for a moment while its process ends.
Function ${un}DeleteWithRetry
  Exch $R0
  StrCpy $R1 0
  ${Do}
    Delete "$R0"
    ${IfNot} ${FileExists} "$R0"
      ${Break}
    ${EndIf}
    Sleep 200
    IntOp $R1 $R1 + 1
  ${LoopUntil} $R1 >= 25
  Pop $R0
FunctionEnd
!macroend
!insertmacro DEFINE_DELETE_WITH_RETRY ""
!insertmacro DEFINE_DELETE_WITH_RETRY "un."

Function .onInit
  SetShellVarContext current
  Call InstallInWingaboutFolder
FunctionEnd

Function un.onInit
  SetShellVarContext current
FunctionEnd

Section "Wingabout"
  ; A running Wingabout.exe cannot be replaced: close the flies first.
  ; NOTE: Windows finds a file under either case and keeps the case of one
  ; it overwrites: deleting it first is what turns the wingabout.exe of an
  ; older install into Wingabout.exe, which titles its boxes "Wingabout".
  Call CloseFlies
  Push "$INSTDIR\Wingabout.exe"
  Call DeleteWithRetry
  SetOutPath "$INSTDIR"
  File "/oname=Wingabout.exe" "${EXE}"
  File "/oname=LICENSE.txt" "${LICENSE}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Wingabout.lnk" "$INSTDIR\Wingabout.exe" "" "$INSTDIR\Wingabout.exe" 0 \
    SW_SHOWNORMAL "" "A fly that crawls over the desktop"
  CreateShortcut "${CLOSE_ALL_LINK}" "$INSTDIR\Wingabout.exe" "--close-all" "$INSTDIR\Wingabout.exe" 0 \
    SW_SHOWNORMAL "" "Closes every running fly; each keeps its settings"

  ; A StartUp entry of this copy written by an older install names
  ; wingabout.exe: it now names the program as it is called. (NSIS compares
  ; strings without regard to case, as the uninstaller relies on too.)
  ReadRegStr $0 HKCU "${RUN_KEY}" "Wingabout"
  ${If} $0 == '"$INSTDIR\Wingabout.exe"'
  ${OrIf} $0 == "$INSTDIR\Wingabout.exe"
    WriteRegStr HKCU "${RUN_KEY}" "Wingabout" '"$INSTDIR\Wingabout.exe"'
  ${EndIf}

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Wingabout"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Wingabout.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "URLInfoAbout" "${HOMEPAGE}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
  ; Closed first: a fly saves its settings, StartUp's Run value among them, as it exits.
  Call un.CloseFlies
  Push "$INSTDIR\Wingabout.exe"
  Call un.DeleteWithRetry
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\Wingabout.lnk"
  Delete "${CLOSE_ALL_LINK}"
  ; The portable copy shares the Run value and the settings: the Run value
  ; goes only where it starts this copy, and the settings stay while it
  ; starts another.
  ReadRegStr $0 HKCU "${RUN_KEY}" "Wingabout"
  StrCpy $1 ""
  ${If} $0 != ""
    ${If} $0 == '"$INSTDIR\Wingabout.exe"'
    ${OrIf} $0 == "$INSTDIR\Wingabout.exe"
      DeleteRegValue HKCU "${RUN_KEY}" "Wingabout"
      DeleteRegValue HKCU "${STARTUP_APPROVED_KEY}" "Wingabout"
    ${Else}
      StrCpy $1 "another copy starts at logon"
    ${EndIf}
  ${EndIf}
  ${If} $1 == ""
    DeleteRegKey HKCU "${SETTINGS_KEY}"
  ${EndIf}
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
